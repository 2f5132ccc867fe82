// The one reading of a catalogue text's host variables, at compile time (a statement's check)
// and at run time (the engines' shape of its text): every :bN outside quoted literals, and the
// INTO clause of a SELECT, which is the word INTO and the list of placeholders after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace eulcp::sql_lexer {

enum class token_kind : std::uint8_t {
  other,        // one character of the text
  literal,      // a quoted literal, its quotes included
  placeholder,  // :bN
  into_word,    // the INTO that opens the clause
  into_comma,   // a comma between the clause's placeholders
};

struct token {
  token_kind kind;
  std::size_t at;
  std::size_t length;
  std::size_t number = 0;  // the N of a :bN
  bool in_into = false;    // a placeholder of the INTO clause
};

constexpr char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

constexpr bool is_word_char(char c) {
  return is_digit(c) || (lower(c) >= 'a' && lower(c) <= 'z') || c == '_' || c == '$' || c == '#';
}

// Whether the whole word `word` (in lower case) stands at `at`, in any letter case.
constexpr bool word_at(std::string_view sql, std::size_t at, std::string_view word) {
  if (at + word.size() > sql.size() || (at > 0 && is_word_char(sql[at - 1]))) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (lower(sql[at + k]) != word[k]) return false;
  return at + word.size() == sql.size() || !is_word_char(sql[at + word.size()]);
}

// Reads a text from its start, one token at a time.
class lexer {
 public:
  constexpr explicit lexer(std::string_view sql) : sql_(sql), select_(word_at(sql, 0, "select")) {}

  // The next token, or false at the end of the text.
  constexpr bool next(token& t) {
    if (at_ >= sql_.size()) return false;
    const char c = sql_[at_];
    if (c == '\'') {  // '' inside a literal reads as two literals in a row, which comes to the same
      std::size_t close = sql_.find('\'', at_ + 1);
      t = {token_kind::literal, at_,
           (close == std::string_view::npos ? sql_.size() : close + 1) - at_};
      in_into_ = false;
    } else if (std::size_t n = placeholder_length(); n > 0) {
      t = {token_kind::placeholder, at_, n, number_of(at_ + 2, at_ + n), in_into_};
    } else if (!into_seen_ && select_ && word_at(sql_, at_, "into")) {
      into_seen_ = in_into_ = true;
      t = {token_kind::into_word, at_, 4};
    } else {
      const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
      if (!blank && c != ',') in_into_ = false;
      t = {in_into_ && c == ',' ? token_kind::into_comma : token_kind::other, at_, 1};
    }
    at_ += t.length;
    return true;
  }

 private:
  constexpr std::size_t placeholder_length() const {
    if (at_ + 2 >= sql_.size() || sql_[at_] != ':' || lower(sql_[at_ + 1]) != 'b' ||
        !is_digit(sql_[at_ + 2]))
      return 0;
    std::size_t end = at_ + 2;
    while (end < sql_.size() && is_digit(sql_[end])) ++end;
    return end - at_;
  }

  constexpr std::size_t number_of(std::size_t from, std::size_t to) const {
    std::size_t n = 0;
    for (std::size_t k = from; k < to && n < 100000; ++k)
      n = n * 10 + static_cast<std::size_t>(sql_[k] - '0');
    return n;
  }

  std::string_view sql_;
  bool select_;
  std::size_t at_ = 0;
  bool into_seen_ = false;
  bool in_into_ = false;
};

}  // namespace eulcp::sql_lexer
