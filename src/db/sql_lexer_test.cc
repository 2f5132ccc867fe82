#include "db/sql_lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eulcp::sql_lexer {
namespace {

// The placeholders of a text as "N" outside the INTO clause and "N@into" within it.
std::vector<std::string> placeholders(std::string_view sql) {
  std::vector<std::string> found;
  lexer lex(sql);
  for (token t{}; lex.next(t);)
    if (t.kind == token_kind::placeholder)
      found.push_back(std::to_string(t.number) + (t.in_into ? "@into" : ""));
  return found;
}

constexpr std::size_t placeholder_count(std::string_view sql) {
  std::size_t n = 0;
  lexer lex(sql);
  for (token t{}; lex.next(t);) n += t.kind == token_kind::placeholder ? 1 : 0;
  return n;
}
// The compile-time check reads texts through the same lexer.
static_assert(placeholder_count("select A into :b0  from T where B=:b1 and C=':b2'") == 2);

struct lexer_case {
  const char* sql;
  std::vector<std::string> placeholders;
};

TEST(SqlLexer, PlaceholdersAndTheIntoClause) {
  const lexer_case cases[] = {
      {"select A ,B into :b0,:b1  from T where C=:b2", {"0@into", "1@into", "2"}},
      {"SELECT A INTO :B0 FROM T WHERE C=:B1", {"0@into", "1"}},
      // A literal holds no placeholder and no INTO, however quoted.
      {"select 'x into :b7' ,'it''s :b8' into :b0  from T", {"0@into"}},
      // The clause is INTO and its list of placeholders: the first other word ends it.
      {"select :b0 into :b1  from DUAL", {"0", "1@into"}},
      {"select A into :b0 , :b1\n  from T", {"0@into", "1@into"}},
      // Only a SELECT has an INTO clause, and only the whole word opens it.
      {"insert into T (A) values (:b0)", {"0"}},
      {"select A  from INTOX where B=:b0", {"0"}},
      // A colon and a b without a number are text.
      {"select A  from T where B=':b' or C=:b or D=:bx", {}},
      {"select A into :b12  from T", {"12@into"}},
  };
  for (const lexer_case& c : cases) EXPECT_EQ(placeholders(c.sql), c.placeholders) << c.sql;
}

TEST(SqlLexer, TokensCoverTheTextInOrder) {
  const std::string_view sql = "select 'a''b' into :b0,:b1  from T where C=:b2";
  std::string rebuilt;
  lexer lex(sql);
  for (token t{}; lex.next(t);) rebuilt += sql.substr(t.at, t.length);
  EXPECT_EQ(rebuilt, sql);
}

}  // namespace
}  // namespace eulcp::sql_lexer
