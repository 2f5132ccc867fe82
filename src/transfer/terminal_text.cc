#include "transfer/terminal_text.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "transfer/unicode_widths.h"

namespace eulcp {
namespace {

struct character {
  char32_t code = 0;
  std::size_t length = 1;  // bytes taken from the text
  bool valid = false;
};

bool continues(std::string_view text, std::size_t at, unsigned char low = 0x80,
               unsigned char high = 0xBF) {
  if (at >= text.size()) return false;
  auto c = static_cast<unsigned char>(text[at]);
  return c >= low && c <= high;
}

// The well-formed sequences of the UTF-8 definition: no overlong form, no surrogate, nothing
// past U+10FFFF. A byte that begins none is one invalid character of its own.
character decode_at(std::string_view text, std::size_t i) {
  auto b = static_cast<unsigned char>(text[i]);
  auto cont = [&](std::size_t k) { return static_cast<char32_t>(text[i + k]) & 0x3F; };
  if (b < 0x80) return {b, 1, true};
  if (b >= 0xC2 && b <= 0xDF && continues(text, i + 1))
    return {(static_cast<char32_t>(b & 0x1F) << 6) | cont(1), 2, true};
  if (b >= 0xE0 && b <= 0xEF) {
    unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
    unsigned char high = b == 0xED ? 0x9F : 0xBF;
    if (continues(text, i + 1, low, high) && continues(text, i + 2))
      return {(static_cast<char32_t>(b & 0x0F) << 12) | (cont(1) << 6) | cont(2), 3, true};
  }
  if (b >= 0xF0 && b <= 0xF4) {
    unsigned char low = b == 0xF0 ? 0x90 : 0x80;
    unsigned char high = b == 0xF4 ? 0x8F : 0xBF;
    if (continues(text, i + 1, low, high) && continues(text, i + 2) && continues(text, i + 3))
      return {(static_cast<char32_t>(b & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3),
              4, true};
  }
  return {};
}

bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool listed(std::span<const unicode_widths::code_range> ranges, char32_t c) {
  auto after = std::upper_bound(ranges.begin(), ranges.end(), c,
                                [](char32_t v, const auto& r) { return v < r.first; });
  return after != ranges.begin() && c <= std::prev(after)->last;
}

// A character that is shown as '?' takes the one column of the '?'.
std::size_t columns_of(const character& ch) {
  if (!ch.valid || is_control(ch.code)) return 1;
  if (ch.code < 0x7F) return 1;  // ASCII, the common case, without a search
  if (listed(unicode_widths::zero_columns, ch.code)) return 0;
  if (listed(unicode_widths::two_columns, ch.code)) return 2;
  return 1;
}

}  // namespace

std::size_t display_width(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) {
    character ch = decode_at(text, i);
    n += columns_of(ch);
    i += ch.length;
  }
  return n;
}

void append_shown(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    character ch = decode_at(text, i);
    if (!ch.valid || is_control(ch.code))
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
    character ch = decode_at(whole, end);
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
