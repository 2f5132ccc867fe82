#include "transfer/text/terminal_text.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "transfer/text/unicode_widths.h"
#include "transfer/text/utf8_text.h"

namespace eulcp {
namespace {

using character = utf8_character;

// What a terminal would act on, or show as something else: it is shown as '?'.
bool is_hidden(char32_t c) {
  return is_control_character(c) || is_invisible_or_direction(c);
}

bool listed(std::span<const unicode_widths::code_range> ranges, char32_t c) {
  auto after = std::upper_bound(ranges.begin(), ranges.end(), c,
                                [](char32_t v, const auto& r) { return v < r.first; });
  return after != ranges.begin() && c <= std::prev(after)->last;
}

// A character that is shown as '?' takes the one column of the '?'.
std::size_t columns_of(const character& ch) {
  if (!ch.valid || is_hidden(ch.code)) return 1;
  if (ch.code < 0x7F) return 1;  // ASCII, the common case, without a search
  if (listed(unicode_widths::zero_columns, ch.code)) return 0;
  if (listed(unicode_widths::two_columns, ch.code)) return 2;
  return 1;
}

}  // namespace

std::size_t display_width(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) {
    character ch = decode_utf8(text, i);
    n += columns_of(ch);
    i += ch.length;
  }
  return n;
}

void append_shown(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    character ch = decode_utf8(text, i);
    if (!ch.valid || is_hidden(ch.code))
      out.push_back('?');
    else
      out.append(text.substr(i, ch.length));
    i += ch.length;
  }
}

std::string shown_within(std::string_view text, std::size_t columns) {
  std::string whole;
  append_shown(whole, text);
  if (display_width(whole) <= columns) return whole;
  constexpr std::string_view more = "...";
  if (columns < more.size()) return std::string(more.substr(0, columns));
  std::size_t room = columns - more.size();
  std::size_t used = 0;
  std::size_t end = 0;
  // A mark that takes no column stays with the character before it.
  while (end < whole.size()) {
    character ch = decode_utf8(whole, end);
    std::size_t w = columns_of(ch);
    if (used + w > room) break;
    used += w;
    end += ch.length;
  }
  whole.resize(end);
  whole.append(more);
  return whole;
}

}  // namespace eulcp
