#include "transfer/sets/set_selection.h"

#include <algorithm>
#include <unordered_set>

#include "db/run_statement.h"
#include "db/statement_catalogue.h"
#include "transfer/transfer_messages.h"

namespace eulcp {
namespace {

char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_upper(x) == ascii_upper(y); });
}

bool holds_ignoring_ascii_case(std::string_view text, std::string_view part) {
  auto found = std::ranges::search(text, part,
                                   [](char x, char y) { return ascii_upper(x) == ascii_upper(y); });
  return !found.empty() || part.empty();
}

}  // namespace

transfer_result select_set(runtime& rt, const list_filters& filters, eul_version version,
                           std::vector<set_member>& members) {
  members.clear();
  // A version 3 EUL has no ids and no shares.
  const bool v4 = version == eul_version::v4;
  // A users table that repeats an EU_ID lists its workbooks once per row: each is one member,
  // with the owner that the list shows first.
  std::unordered_set<std::int64_t> ids;
  statement_result result = run_query<list_filters, listed_workbook>(
      rt, v4 ? statements::v4_list : statements::v3_list, filters, [&](const listed_workbook& row) {
        if (v4 && !ids.insert(row.doc_id).second) return true;
        members.push_back({v4 ? row.doc_id : 0, std::string(row.owner.view()),
                           std::string(row.name.view()), v4 ? row.shares : 0});
        return true;
      });
  if (!result.failed()) return transfer_result::done;
  report problems;
  messages::add_failure(problems, result);
  return {transfer_result::failed, std::move(problems)};
}

bool kept_by_filters(std::string_view owner, std::string_view name, std::string_view owner_filter,
                     std::string_view name_filter) {
  return (owner_filter.empty() || same_ignoring_ascii_case(owner, owner_filter)) &&
         holds_ignoring_ascii_case(name, name_filter);
}

}  // namespace eulcp
