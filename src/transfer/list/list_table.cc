#include "transfer/list/list_table.h"

namespace eulcp {

list_table::list_table(std::span<const list_column> columns) : columns_(columns) {
  for (std::size_t i = 0; i < columns_.size() && i < widths_.size(); ++i)
    widths_[i] = display_width(columns_[i].title);
}

void list_table::fit(std::span<const std::string_view> cells) {
  for (std::size_t i = 0; i < cells.size() && i < columns_.size(); ++i)
    if (std::size_t w = display_width(cells[i]); w > widths_[i]) widths_[i] = w;
}

std::string list_table::header() const {
  std::array<std::string_view, most_list_columns> titles{};
  for (std::size_t i = 0; i < columns_.size() && i < titles.size(); ++i)
    titles[i] = columns_[i].title;
  return line(std::span(titles.data(), columns_.size()));
}

std::string list_table::line(std::span<const std::string_view> cells) const {
  std::string out;
  std::size_t pending_blanks = 0;  // written only when something follows them
  for (std::size_t i = 0; i < cells.size() && i < columns_.size(); ++i) {
    if (i > 0) pending_blanks += 2;
    std::size_t w = display_width(cells[i]);
    std::size_t pad = widths_[i] > w ? widths_[i] - w : 0;
    if (columns_[i].numeric) pending_blanks += pad;
    out.append(pending_blanks, ' ');
    append_shown(out, cells[i]);
    pending_blanks = columns_[i].numeric ? 0 : pad;
  }
  out.push_back('\n');
  return out;
}

}  // namespace eulcp
