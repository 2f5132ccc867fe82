// The columns of a list of workbooks, and the texts of one listed workbook in their order.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <span>
#include <string_view>

#include "db/statement_records.h"
#include "transfer/copy/eul_version.h"

namespace eulcp {

struct list_column {
  std::string_view title;      // in the table's header line
  std::string_view csv_title;  // in the CSV header
  bool numeric;                // right-aligned in the table
};

inline constexpr list_column v4_list_columns[] = {
    {"ID", "id", true},       {"OWNER", "owner", false},     {"NAME", "name", false},
    {"BYTES", "bytes", true}, {"UPDATED", "updated", false}, {"SHARES", "shares", true}};
inline constexpr list_column v3_list_columns[] = {
    {"OWNER", "owner", false}, {"NAME", "name", false}, {"BYTES", "bytes", true}};
inline constexpr std::size_t most_list_columns = std::size(v4_list_columns);
static_assert(std::size(v3_list_columns) <= most_list_columns);

inline std::span<const list_column> list_columns(eul_version version) {
  if (version == eul_version::v3) return v3_list_columns;
  return v4_list_columns;
}

// The texts of one listed workbook as the fetch left it, numbers in decimal. They point into
// the workbook's host variables and into the object itself.
class list_cells {
 public:
  list_cells(const listed_workbook& workbook, eul_version version);
  list_cells(const list_cells&) = delete;
  list_cells& operator=(const list_cells&) = delete;

  std::span<const std::string_view> texts() const { return {texts_.data(), count_}; }

 private:
  using number_text = std::array<char, 20>;  // room for any 64-bit value and its sign
  static std::string_view decimal(number_text& room, std::int64_t value);

  number_text id_{};
  number_text shares_{};
  std::array<std::string_view, most_list_columns> texts_{};
  std::size_t count_;
};

}  // namespace eulcp
