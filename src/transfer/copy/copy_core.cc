#include "transfer/copy/copy_core.h"

#include <array>
#include <optional>
#include <span>

#include "db/interruption.h"
#include "platform/digest.h"
#include "transfer/copy/verify_copy.h"
#include "transfer/transfer_messages.h"

namespace eulcp {
namespace {

constexpr std::string_view new_suffix = "_NEW";
constexpr std::size_t longest_name = decltype(workbook_row::doc_name)::capacity;

template <class Found>
statement_outcome look_up_owner(load_steps& steps, const typed_statement<user_text, Found>& lookup,
                                const char* owner, Found& found) {
  fetched<Found> f = steps.fetch(lookup, {.name = owner});
  if (f.result.outcome == statement_outcome::no_row)
    steps.problems().push_back(messages::owner_not_in_target(owner));
  if (f.result.outcome == statement_outcome::done) found = f.row;
  return f.result.outcome;
}

// The caller's document as it was given, once the copy is done with it.
struct restore_input {
  document_input& document;
  document_input& given;
  ~restore_input() { document = std::move(given); }
};

}  // namespace

std::string copy_name(std::string_view source_name, bool replace) {
  std::string name(source_name);
  if (!replace) name += new_suffix;
  return name;
}

bool copy_name_fits(std::string_view source_name, bool replace) {
  // A name as long as the source's own always fits: the source's EUL or manifest held it.
  return replace || utf8_characters(source_name) + new_suffix.size() <= longest_name;
}

bool name_storable(load_steps& steps, std::string_view name) {
  if (interruption::notice() != 0) return false;
  std::string lacking;
  db_status status = steps.session_runtime().check_storable(name, lacking);
  // An interrupt that broke the check is the run's one report.
  if (interruption::notice() != 0) return false;
  if (status.failed()) {
    messages::add_failure(steps.problems(), {statement_outcome::failed, std::move(status)});
    return false;
  }
  if (lacking.empty()) return true;
  steps.problems().push_back(messages::name_not_storable(name, lacking));
  return false;
}

statement_outcome find_target_owner(load_steps& steps, const char* owner, std::int64_t& eu_id) {
  found_eu_id found;
  statement_outcome outcome = look_up_owner(steps, statements::target_owner, owner, found);
  if (outcome == statement_outcome::done) eu_id = found.eu_id;
  return outcome;
}

statement_outcome find_target_owner(load_steps& steps, const char* owner, found_owner& found) {
  return look_up_owner(steps, statements::set_target_owner, owner, found);
}

constexpr copy_statements single_copy_statements{
    statements::insert_document,         statements::delete_access_privs,
    statements::delete_documents,        statements::drop_repeated_shares,
    statements::move_shares_to_copy,     statements::delete_replaced_documents,
    statements::replaced_documents_left, statements::replaced_shares_left};

constexpr copy_statements set_copy_statements{
    statements::insert_set_document,           statements::delete_owner_access_privs,
    statements::delete_owner_documents,        statements::drop_owner_repeated_shares,
    statements::move_owner_shares_to_copy,     statements::delete_owner_replaced_documents,
    statements::owner_replaced_documents_left, statements::owner_replaced_shares_left};

copy_put put_copy(load_steps& steps, const workbook_copy& copy, const copy_statements& put,
                  const copy_request& request, bool delete_replaced,
                  const std::vector<source_share>& shares, missing_grantees& missing,
                  const std::function<void()>& once_in) {
  // With the shares kept, the copy goes in first so that they have a row to move to; it bears
  // the name of the workbooks it replaces and is told from them by its id.
  const bool keep_shares = request.keeps_shares();
  // With -verify the pieces are hashed as they go in, and the copy read back is compared with
  // them by its digest: neither is ever whole in memory.
  platform::sha256_digest sent;
  document_input given;
  std::optional<restore_input> restore;
  if (request.verify) {
    given = std::move(*copy.document);
    restore.emplace(*copy.document, given);
    *copy.document = {given.length, [&](std::span<unsigned char> piece) {
                        return given.read(piece) && sent.update(piece.data(), piece.size());
                      }};
  }
  const std::string_view name = copy.row.doc_name.view();
  // Each change is checked as it is made: a trigger or a rule may have dropped it.
  auto kept = [&](const copy_statements::check& check) { return steps.kept(check, copy, name); };
  if (request.replace && !keep_shares && delete_replaced &&
      (!steps.run(put.delete_shares, copy) || !kept(put.shares_left) ||
       !steps.run(put.delete_documents, copy) || !kept(put.documents_left)))
    return copy_put::undone;
  if (!steps.run_insert(put.insert, copy, name)) return copy_put::undone;
  if (keep_shares &&
      (!steps.run(put.drop_repeated_shares, copy) || !steps.run(put.move_shares, copy) ||
       !kept(put.shares_left) || !kept(statements::copy_shares_repeated) ||
       !steps.run(put.delete_replaced, copy) || !kept(put.documents_left)))
    return copy_put::undone;
  if (request.copyshares &&
      !carry_shares(steps, copy.row.new_doc_id, name, shares, keep_shares, missing))
    return copy_put::undone;
  once_in();
  // A set undoes all its copies when one differs, a single copy only its own: the rollback is
  // the caller's.
  std::array<unsigned char, 32> digest{};
  if (request.verify && !(sent.finish(digest) && verify_copy(steps, copy, digest)))
    return copy_put::differs;
  return copy_put::in;
}

}  // namespace eulcp
