// The aligned table of a list: a header line, then one line per workbook, the columns two blanks
// apart and each as wide as its widest text in terminal columns, numbers to the right, no blank at
// a line's end. The texts are shown as terminal_text shows them, so a workbook stays on its line.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "transfer/list/list_columns.h"
#include "transfer/text/terminal_text.h"

namespace eulcp {

class list_table {
 public:
  // Each column starts as wide as its title.
  explicit list_table(std::span<const list_column> columns);

  // Widens the columns that `cells` would overflow.
  void fit(std::span<const std::string_view> cells);

  // A line ended by a newline. A text wider than its column, which fit() never saw, is written
  // whole and pushes the rest of its line to the right.
  std::string header() const;
  std::string line(std::span<const std::string_view> cells) const;

 private:
  std::span<const list_column> columns_;
  std::array<std::size_t, most_list_columns> widths_{};
};

}  // namespace eulcp
