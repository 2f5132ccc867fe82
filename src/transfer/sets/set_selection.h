// Which workbooks a set holds: what a list with the same filters shows, in its order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/runtime.h"
#include "db/statement_records.h"
#include "transfer/copy/eul_version.h"
#include "transfer/transfer_result.h"

namespace eulcp {

struct set_member {
  std::int64_t doc_id = 0;  // 0 in a version 3 EUL, which has no ids
  std::string owner;        // as the list shows it: empty when the owner is missing
  std::string name;
  std::int64_t shares = 0;
};

// Runs the list's query on the current session with its filters; a failure is reported.
transfer_result select_set(runtime& rt, const list_filters& filters, eul_version version,
                           std::vector<set_member>& members);

// The list's filters applied to a folder's records: the owner equal to `owner_filter`, the name
// holding `name_filter`, ASCII letters of either case alike; an empty filter keeps every record.
bool kept_by_filters(std::string_view owner, std::string_view name, std::string_view owner_filter,
                     std::string_view name_filter);

}  // namespace eulcp
