#include "sqlite/sqlite_dialect.h"

#include <cctype>

#include "db/sql_text.h"

namespace eulcp {
namespace {

constexpr std::string_view local_time = "strftime('%Y-%m-%d %H:%M:%S','now','localtime')";

}  // namespace

sqlite_text to_sqlite_dialect(std::string_view sql) {
  sqlite_text out;
  out.text.reserve(sql.size() + 64);
  for (std::size_t i = 0; i < sql.size();) {
    char c = sql[i];
    if (c == '\'') {
      std::size_t end = literal_end(sql, i);
      out.text.append(sql.substr(i, end - i));
      i = end;
      continue;
    }
    if (!is_word_char(c) || (i > 0 && (is_word_char(sql[i - 1]) || sql[i - 1] == ':'))) {
      out.text.push_back(c);
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < sql.size() && is_word_char(sql[end])) ++end;
    std::string_view word = sql.substr(i, end - i);
    constexpr std::string_view nextval = ".nextval";
    if (equal_ignoring_case(word, "sysdate")) {
      out.text.append(local_time);
    } else if (equal_ignoring_case(sql.substr(end, nextval.size()), nextval) &&
               (end + nextval.size() == sql.size() || !is_word_char(sql[end + nextval.size()]))) {
      out.sequences.emplace_back(word);
      out.text.append(std::string(sequence_parameter) + std::to_string(out.sequences.size()));
      end += nextval.size();
    } else {
      out.text.append(word);
    }
    i = end;
  }
  return out;
}

}  // namespace eulcp
