#include "db/sql_shape.h"

#include "db/sql_lexer.h"

namespace eulcp {

sql_shape shape_sql(std::string_view sql) {
  using sql_lexer::token_kind;
  sql_shape shape;
  shape.text.reserve(sql.size());
  int position = 0;
  sql_lexer::lexer lex(sql);
  for (sql_lexer::token t{}; lex.next(t);) {
    const std::string_view piece = sql.substr(t.at, t.length);
    switch (t.kind) {
      case token_kind::placeholder:
        if (t.in_into) {
          shape.outputs.push_back(position);
        } else {
          shape.inputs.push_back({position, static_cast<int>(t.number)});
          shape.text.append(piece);
        }
        ++position;
        break;
      case token_kind::into_word:
      case token_kind::into_comma:
        break;  // the clause's blanks stay, so that words never run together
      case token_kind::literal:
      case token_kind::other:
        shape.text.append(piece);
        break;
    }
  }
  return shape;
}

}  // namespace eulcp
