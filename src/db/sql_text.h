// The few lexical rules that the SQL rewrites share: words, quoted literals, letter case.
#pragma once

#include <cctype>
#include <string_view>

namespace eulcp {

inline bool is_word_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' || c == '#';
}

// Where the literal that opens at `i` (a quote) ends, its closing quote included; '' inside a
// literal reads as two literals in a row, which comes to the same.
inline std::size_t literal_end(std::string_view sql, std::size_t i) {
  std::size_t close = sql.find('\'', i + 1);
  return close == std::string_view::npos ? sql.size() : close + 1;
}

inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Whether the whole word `word` stands at `i`, in any letter case.
inline bool word_at(std::string_view sql, std::size_t i, std::string_view word) {
  if (i + word.size() > sql.size() || (i > 0 && is_word_char(sql[i - 1]))) return false;
  std::size_t end = i + word.size();
  return equal_ignoring_case(sql.substr(i, word.size()), word) &&
         (end == sql.size() || !is_word_char(sql[end]));
}

}  // namespace eulcp
