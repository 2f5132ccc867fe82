#include "transfer/text/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace eulcp {
namespace {

std::string shown(std::string_view text) {
  std::string out;
  append_shown(out, text);
  return out;
}

struct text_case {
  const char* what;
  std::string_view text;
  std::size_t columns;
  std::string_view shown;  // as the terminal gets it
};

TEST(TerminalText, CountsColumnsAsATerminalDoes) {
  const text_case cases[] = {
      {"ASCII", "Sales 2024", 10, "Sales 2024"},
      {"two-byte letters", "M\xC3\xBCller", 6, "M\xC3\xBCller"},
      {"a three-byte sign", "\u20AC100", 4, "\u20AC100"},
      {"five CJK ideographs", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE8\xA1\xA8\xE7\xA4\xBA", 10,
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE8\xA1\xA8\xE7\xA4\xBA"},
      {"fullwidth letters", "\xEF\xBC\xA1\xEF\xBC\xA2", 4, "\xEF\xBC\xA1\xEF\xBC\xA2"},
      {"a wide character beyond the BMP", "\xF0\x9F\x98\x80", 2, "\xF0\x9F\x98\x80"},
      {"a combining accent", "Jose\xCC\x81", 4, "Jose\xCC\x81"},
      {"an enclosing mark", "1\xE2\x83\x9D", 1, "1\xE2\x83\x9D"},
      {"a Hangul syllable", "\xED\x95\x9C", 2, "\xED\x95\x9C"},
      {"the same syllable of three jamo", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", 2,
       "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB"},
      {"a zero width space", "a\u200Bb", 3, "a?b"},
      {"a right-to-left override", "rlo\u202Eslx.exe", 11, "rlo?slx.exe"},
      {"a right-to-left mark", "a\u200Fb", 3, "a?b"},
      {"isolates", "\u2066a\u2067b\u2068c\u2069", 7, "?a?b?c?"},
      {"an embedding and its pop", "\u202Ba\u202C", 3, "?a?"},
      {"a word joiner and an invisible times", "a\u2060\u2062b", 4, "a??b"},
      {"a byte-order mark", "\uFEFFab", 3, "?ab"},
      {"the characters around the ranges", "\u200A\u2029\u202F\u2065\u206A", 4,
       "\u200A\u2029\u202F\u2065\u206A"},
      {"a soft hyphen", "a\u00ADb", 2, "a\u00ADb"},
      {"the last code point", "\xF4\x8F\xBF\xBF", 1, "\xF4\x8F\xBF\xBF"},
      {"a line break", "two\nlines", 9, "two?lines"},
      {"a carriage return and a tab", "a\r\tb", 4, "a??b"},
      {"an escape sequence", "\x1B[2Jred", 7, "?[2Jred"},
      {"DEL", "a\x7F", 2, "a?"},
      {"a C1 control (NEL)", "a\u0085b", 3, "a?b"},
      {"the C1 CSI", "\u009B2J", 3, "?2J"},
      {"NUL", std::string_view("a\0b", 3), 3, "a?b"},
      {"a byte that begins nothing", "\xFFx", 2, "?x"},
      {"a lone continuation byte", "\x80", 1, "?"},
      {"a cut-off sequence", "\xE2\x82z", 3, "??z"},
      {"an overlong form", "\xC0\xAF", 2, "??"},
      {"an overlong three-byte form", "\xE0\x80\xAF", 3, "???"},
      {"a surrogate", "\xED\xA0\x80", 3, "???"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 4, "????"},
      {"the empty text", "", 0, ""},
  };
  for (const text_case& c : cases) {
    EXPECT_EQ(display_width(c.text), c.columns) << c.what;
    EXPECT_EQ(shown(c.text), c.shown) << c.what;
    EXPECT_EQ(display_width(shown(c.text)), c.columns) << c.what << ": shown, it stays as wide";
  }
}

// A text too wide for its room is cut after a whole character that leaves room for "...": never
// in the middle of one, never a wide character half in, a mark kept with its letter.
TEST(TerminalText, ShownWithinItsColumns) {
  struct cut_case {
    const char* what;
    std::string_view text;
    std::size_t columns;
    std::string_view shown;
  };
  const cut_case cases[] = {
      {"a text that fits", "Sales", 5, "Sales"},
      {"one column short", "Sales!", 5, "Sa..."},
      {"two-byte letters", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 5,
       "\xC3\xA9\xC3\xA9..."},
      {"a wide character that would stick out", "a\xE6\x9D\xB1\xE4\xBA\xAC", 4, "a..."},
      {"a combining mark stays with its letter", "ae\xCC\x81xyz!", 5, "ae\xCC\x81..."},
      {"controls shown first", "\x1B[2J\x1B[2J", 6, "?[2..."},
      {"C1 controls that fit once shown", "\xC2\x9B\xC2\x9B\xC2\x9B\xC2\x9B", 4, "????"},
      {"no room for the dots", "Sales", 2, ".."},
      {"no room at all", "Sales", 0, ""},
  };
  for (const cut_case& c : cases) {
    EXPECT_EQ(shown_within(c.text, c.columns), c.shown) << c.what;
    EXPECT_LE(display_width(shown_within(c.text, c.columns)), c.columns) << c.what;
  }
}

}  // namespace
}  // namespace eulcp
