#include "transfer/list/list_columns.h"

#include <charconv>

namespace eulcp {

list_cells::list_cells(const listed_workbook& w, eul_version version) {
  if (version == eul_version::v3) {
    texts_ = {w.owner.view(), w.name.view(), w.bytes.view()};
    count_ = 3;
  } else {
    texts_ = {number(w.doc_id), w.owner.view(),   w.name.view(),
              w.bytes.view(),   w.updated.view(), number(w.shares)};
    count_ = 6;
  }
}

std::string_view list_cells::number(std::int32_t value) {
  std::array<char, 12>& room = numbers_[numbers_used_++];
  auto [end, error] = std::to_chars(room.data(), room.data() + room.size(), value);
  return {room.data(), static_cast<std::size_t>(end - room.data())};
}

}  // namespace eulcp
