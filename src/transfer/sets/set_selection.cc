#include "transfer/sets/set_selection.h"

#include <algorithm>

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

set_member set_members::operator[](std::size_t k) const {
  constexpr std::uint32_t shared_bit = 1u << 31;
  set_member m;
  m.doc_id = ids_.empty() ? 0 : ids_[k];
  m.owner = owners_[owner_and_shared_[k] & ~shared_bit];
  m.shared = (owner_and_shared_[k] & shared_bit) != 0;
  if (!name_ends_.empty()) {
    std::uint32_t start = k == 0 ? 0 : name_ends_[k - 1];
    m.name = std::string_view(names_).substr(start, name_ends_[k] - start);
  }
  return m;
}

std::uint32_t set_members::owner_place(std::string_view owner) {
  auto found = owner_places_.find(std::string(owner));
  if (found != owner_places_.end()) return found->second;
  auto place = static_cast<std::uint32_t>(owners_.size());
  owners_.emplace_back(owner);
  owner_places_.emplace(owners_.back(), place);
  return place;
}

// The table is kept at most seven eighths full, and grows by doubling as members are added.
bool set_members::seen(std::int64_t doc_id) {
  auto slot_of = [this](std::int64_t id) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(id) * 0x9e3779b97f4a7c15ull) >>
                                    32) &
           (by_id_.size() - 1);
  };
  if (8 * (ids_.size() + 1) > 7 * by_id_.size()) {
    by_id_.assign(by_id_.empty() ? 64 : 2 * by_id_.size(), 0);
    for (std::size_t k = 0; k < ids_.size(); ++k) {
      std::size_t slot = slot_of(ids_[k]);
      while (by_id_[slot] != 0) slot = (slot + 1) & (by_id_.size() - 1);
      by_id_[slot] = static_cast<std::uint32_t>(k + 1);
    }
  }
  std::size_t slot = slot_of(doc_id);
  for (; by_id_[slot] != 0; slot = (slot + 1) & (by_id_.size() - 1))
    if (ids_[by_id_[slot] - 1] == doc_id) return true;
  by_id_[slot] = static_cast<std::uint32_t>(ids_.size() + 1);
  return false;
}

bool set_members::add(std::int64_t doc_id, std::string_view owner, std::string_view name,
                      bool shared, bool keep_name) {
  constexpr std::uint32_t shared_bit = 1u << 31;
  if (!keep_name) {
    if (seen(doc_id)) return false;
    ids_.push_back(doc_id);
  } else {
    names_.append(name);
    name_ends_.push_back(static_cast<std::uint32_t>(names_.size()));
  }
  owner_and_shared_.push_back(owner_place(owner) | (shared ? shared_bit : 0));
  return true;
}

void set_members::selected() {
  by_id_ = {};
}

transfer_result select_set(
    runtime& rt, const list_filters& filters, eul_version version, set_members& members,
    const std::function<bool(std::string_view name, std::string_view owner)>& each) {
  members = {};
  // A version 3 EUL has no ids and no shares.
  const bool v4 = version == eul_version::v4;
  // A users table that repeats an EU_ID lists its workbooks once per row: each is one member,
  // with the owner that the list shows first.
  statement_result result = run_query<list_filters, listed_workbook>(
      rt, v4 ? statements::v4_list : statements::v3_list, filters, [&](const listed_workbook& row) {
        if (!members.add(v4 ? row.doc_id : 0, row.owner.view(), row.name.view(),
                         v4 && row.shares > 0, !v4))
          return true;
        return each(row.name.view(), row.owner.view());
      });
  members.selected();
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
