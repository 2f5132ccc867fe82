// Which workbooks a set holds: what a list with the same filters shows, in its order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/runtime.h"
#include "db/statement_records.h"
#include "transfer/copy/eul_version.h"
#include "transfer/transfer_result.h"

namespace eulcp {

struct set_member {
  std::int64_t doc_id = 0;  // 0 in a version 3 EUL, which has no ids
  std::string_view owner;   // as the list shows it: empty when the owner is missing
  std::string_view name;    // kept only for a version 3 EUL, which finds a workbook by its name
  bool shared = false;      // the list counted shares of it
};

// The members of a set in a few bytes each, whatever the set's count: a version 4 member is its
// id and its owner's place among the set's few owners, so that a set of many workbooks holds
// only what it needs to read each one again. A version 3 member keeps its name as well.
class set_members {
 public:
  std::size_t size() const { return owner_and_shared_.size(); }
  bool empty() const { return size() == 0; }
  set_member operator[](std::size_t k) const;

  // False when the member is one that was added before (the same doc_id).
  bool add(std::int64_t doc_id, std::string_view owner, std::string_view name, bool shared,
           bool keep_name);
  // The lookup that tells a repeated member apart is needed only while the set is selected.
  void selected();

 private:
  std::uint32_t owner_place(std::string_view owner);
  bool seen(std::int64_t doc_id);

  // In blocks, so that growing never holds them twice.
  std::deque<std::int64_t> ids_;
  std::deque<std::uint32_t> owner_and_shared_;  // the owner's place, and the top bit: shared
  std::vector<std::string> owners_;
  std::unordered_map<std::string, std::uint32_t> owner_places_;
  std::string names_;                     // a version 3 set's names, one after the other
  std::vector<std::uint32_t> name_ends_;  // where each ends in names_
  std::vector<std::uint32_t> by_id_;      // open addressing: a member's place + 1, or 0
};

// Runs the list's query on the current session with its filters; each member is added to
// `members` and handed, with its name, to `each`, whose false ends the selection. A failure is
// reported.
transfer_result select_set(
    runtime& rt, const list_filters& filters, eul_version version, set_members& members,
    const std::function<bool(std::string_view name, std::string_view owner)>& each);

// The list's filters applied to a folder's records: the owner equal to `owner_filter`, the name
// holding `name_filter`, ASCII letters of either case alike; an empty filter keeps every record.
bool kept_by_filters(std::string_view owner, std::string_view name, std::string_view owner_filter,
                     std::string_view name_filter);

}  // namespace eulcp
