#include "db/sql_shape.h"

#include <cctype>

#include "db/sql_text.h"

namespace eulcp {
namespace {

// Reads ":bN" at i; returns its length (0 when there is none) and the number.
std::size_t placeholder_at(std::string_view sql, std::size_t i, int& number) {
  if (i + 2 >= sql.size() || sql[i] != ':' || (sql[i + 1] != 'b' && sql[i + 1] != 'B')) return 0;
  std::size_t k = i + 2;
  int n = 0;
  while (k < sql.size() && std::isdigit(static_cast<unsigned char>(sql[k])) && n < 100000)
    n = n * 10 + (sql[k++] - '0');
  if (k == i + 2) return 0;
  number = n;
  return k - i;
}

}  // namespace

sql_shape shape_sql(std::string_view sql) {
  sql_shape shape;
  shape.text.reserve(sql.size());
  int position = 0;
  bool in_into = false;
  for (std::size_t i = 0; i < sql.size();) {
    char c = sql[i];
    if (c == '\'') {  // copy a literal whole; '' inside it is just two quotes in a row
      std::size_t end = literal_end(sql, i);
      shape.text.append(sql.substr(i, end - i));
      i = end;
      continue;
    }
    int number = 0;
    if (std::size_t n = placeholder_at(sql, i, number); n > 0) {
      if (in_into) {
        shape.outputs.push_back(position);
      } else {
        shape.inputs.push_back({position, number});
        shape.text.append(sql.substr(i, n));
      }
      ++position;
      i += n;
      continue;
    }
    if (!in_into && shape.outputs.empty() && word_at(sql, i, "into") && word_at(sql, 0, "select")) {
      in_into = true;
      i += 4;
      continue;
    }
    bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (in_into && !blank && c != ',') in_into = false;
    if (!in_into || blank) shape.text.push_back(c);  // blanks stay, so words never run together
    ++i;
  }
  return shape;
}

}  // namespace eulcp
