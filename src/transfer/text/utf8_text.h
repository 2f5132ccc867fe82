// UTF-8 read one character at a time, as every text of eulcp is.
#pragma once

#include <cstddef>
#include <string_view>

namespace eulcp {

struct utf8_character {
  char32_t code = 0;
  std::size_t length = 1;  // bytes taken from the text
  bool valid = false;
};

// The character that begins at byte `i` (< the text's size): one of the well-formed sequences of
// the UTF-8 definition, with no overlong form, no surrogate, nothing past U+10FFFF. A byte that
// begins none is one invalid character of its own.
utf8_character decode_utf8(std::string_view text, std::size_t i);

// C0 controls, DEL and C1 controls.
inline bool is_control_character(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Characters that show nothing or turn the direction of what follows, so that a name shows as
// another ("rlo\u202Eslx.exe" as "rloexe.xls"): zero-width spaces and joiners, the direction
// marks, embeddings, overrides and isolates, the invisible operators, the byte-order mark.
inline bool is_invisible_or_direction(char32_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace eulcp
