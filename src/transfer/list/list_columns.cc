#include "transfer/list/list_columns.h"

#include <charconv>

namespace eulcp {

// The texts go in the order of list_columns(version), which says how many there are.
list_cells::list_cells(const listed_workbook& w, eul_version version)
    : count_(list_columns(version).size()) {
  if (version == eul_version::v3)
    texts_ = {w.owner.view(), w.name.view(), w.bytes.view()};
  else
    texts_ = {decimal(id_, w.doc_id), w.owner.view(),   w.name.view(),
              w.bytes.view(),         w.updated.view(), decimal(shares_, w.shares)};
}

std::string_view list_cells::decimal(number_text& room, std::int64_t value) {
  auto [end, error] = std::to_chars(room.data(), room.data() + room.size(), value);
  return {room.data(), static_cast<std::size_t>(end - room.data())};
}

}  // namespace eulcp
