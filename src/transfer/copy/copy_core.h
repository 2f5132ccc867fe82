// What every copy does in the EUL that receives it, one workbook or a set's: its name, the
// workbooks it replaces, its insert, its shares and its read-back.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/statement_catalogue.h"
#include "transfer/copy/carry_shares.h"
#include "transfer/copy/copy_request.h"
#include "transfer/copy/load_steps.h"

namespace eulcp {

// The name a copy takes: its source's, or with "_NEW" behind it when it replaces nothing.
std::string copy_name(std::string_view source_name, bool replace);
// False when the copy's name is longer than an EUL holds.
bool copy_name_fits(std::string_view source_name, bool replace);

// False, with the refusal told, when the current session's database would store `name`
// otherwise than as given (a character its set lacks), or when it could not be asked; nothing
// is changed either way.
bool name_storable(load_steps& steps, std::string_view name);

// Looks the copy's owner up in the current session's EUL, its EU_ID into `eu_id`; an owner the
// EUL lacks is named. Failed when the statement failed (reported, and the work rolled back
// through `steps`).
statement_outcome find_target_owner(load_steps& steps, const char* owner, std::int64_t& eu_id);
// The same lookup for a set, which shows each copy's owner as that EUL spells it: its EU_ID and
// its name into `found`.
statement_outcome find_target_owner(load_steps& steps, const char* owner, found_owner& found);

// The statements that put a copy in: a single copy replaces every workbook of its name, a set's
// copy only those of its name that its owner holds.
struct copy_statements {
  using change = typed_statement<workbook_copy, no_outputs>;
  const change& insert;
  const change& delete_shares;
  const change& delete_documents;
  const change& drop_repeated_shares;
  const change& move_shares;
  const change& delete_replaced;
  // Each finds a row when what the changes above were to remove is still there.
  using check = typed_statement<workbook_copy, found_one>;
  const check& documents_left;
  const check& shares_left;
};
extern const copy_statements single_copy_statements;
extern const copy_statements set_copy_statements;

enum class copy_put {
  in,       // in, shared as asked, and with -verify read back equal to its source
  undone,   // a statement failed or the insert was dropped: reported, the work rolled back
  differs,  // read back otherwise, or not at all: reported, the open work the caller's to undo
};

// Puts `copy` (its name, id and owner already the copy's) into the current session's EUL: the
// workbooks it replaces deleted first, unless `delete_replaced` is false (a set's earlier copy of
// that name and owner did it) or the shares are kept, in which case the copy goes in first and
// takes them over; then the source's `shares` when they are copied. `once_in` then says what the
// caller shows before the read-back's line, and with -verify the copy is read back. The caller
// commits.
copy_put put_copy(load_steps& steps, const workbook_copy& copy, const copy_statements& put,
                  const copy_request& request, bool delete_replaced,
                  const std::vector<source_share>& shares, missing_grantees& missing,
                  const std::function<void()>& once_in);

}  // namespace eulcp
