/*
 * Checks the dialect rewrites as pure text, with no database opened. Each case in the table at the
 * end pairs an SQL text with the exact output and the sequence names expected from it, and one
 * parameterized test runs them all through to_sqlite_dialect. A new rewrite or exception therefore
 * needs only a new row in the table.
 */
#include "sqlite/sqlite_dialect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eulcp {
namespace {

// Spelled out again because the rewriter's own constant is local to its source file; a change to
// either has to be made in both.
const std::string now = "strftime('%Y-%m-%d %H:%M:%S','now','localtime')";

struct dialect_case {
  const char* what;
  std::string sql;
  std::string text;
  // In text order and spelled as in the input, so that the first name belongs to :nextval_1; empty
  // when no sequence is read.
  std::vector<std::string> sequences;
};
// GoogleTest finds this overload through the namespace of its argument and prints the case's
// description instead of the raw bytes of the struct.
void PrintTo(const dialect_case& c, std::ostream* os) {
  *os << c.what;
}

class rewrites : public ::testing::TestWithParam<dialect_case> {};

// Text and names are compared separately, so a failure shows which of the two went wrong. The row
// limit is seen only through its effect on the text: the placeholder in the counting table and the
// +EULCP_LEVEL-1 behind a sequence.
TEST_P(rewrites, OfTheDialect) {
  const dialect_case& c = GetParam();
  sqlite_text out = to_sqlite_dialect(c.sql);
  EXPECT_EQ(out.text, c.text) << c.what;
  EXPECT_EQ(out.sequences, c.sequences) << c.what;
}

// Blanks count, as the comparison is exact: the two before "cross join" are the one that stood
// before "connect" and the one that the appended join begins with. Cases whose text equals their
// input guard what must not be touched, such as 'HH:MI', where HH without 24 is no known element
// and the whole TO_CHAR stays. In the case with length(')') the quoted parenthesis must not end
// the call early.
INSTANTIATE_TEST_SUITE_P(
    SqliteDialect, rewrites,
    ::testing::Values(
        dialect_case{"many ids in one step",
                     "select EUL4_ID_SEQ.nextval  from DUAL connect by level<=:b1",
                     "select (:nextval_1+EULCP_LEVEL-1)  from DUAL  cross join (with recursive "
                     "EULCP_LEVELS(EULCP_LEVEL) as (select 1 union all select EULCP_LEVEL+1 from "
                     "EULCP_LEVELS where EULCP_LEVEL<:b1) select EULCP_LEVEL from EULCP_LEVELS)",
                     {"EUL4_ID_SEQ"}},
        dialect_case{"connect by level in a literal is left alone",
                     "select 'connect by level<=:b1' from DUAL",
                     "select 'connect by level<=:b1' from DUAL",
                     {}},
        dialect_case{"a sequence read",
                     "select EUL_ID_SEQ.nextval   from DUAL ",
                     "select :nextval_1   from DUAL ",
                     {"EUL_ID_SEQ"}},
        dialect_case{"nextval in any case; the name kept as written",
                     "select Eul4_Id_Seq.NEXTVAL from DUAL",
                     "select :nextval_1 from DUAL",
                     {"Eul4_Id_Seq"}},
        dialect_case{"two sequences are numbered in text order",
                     "select A.nextval,B.nextval",
                     "select :nextval_1,:nextval_2",
                     {"A", "B"}},
        dialect_case{"sysdate in any case, every time",
                     "values (:b10,sysdate,SYSDATE,SysDate,:b11)",
                     "values (:b10," + now + "," + now + "," + now + ",:b11)",
                     {}},
        dialect_case{"nothing inside literals",
                     "select 'sysdate', 'S.nextval', 'it''s sysdate' from DUAL",
                     "select 'sysdate', 'S.nextval', 'it''s sysdate' from DUAL",
                     {}},
        dialect_case{"words that only contain the names",
                     "select doc_created_date, my_sysdate, sysdate_2, S.nextvalue, S.nextval_x",
                     "select doc_created_date, my_sysdate, sysdate_2, S.nextvalue, S.nextval_x",
                     {}},
        dialect_case{
            "a placeholder named like a rewrite", "where a=:sysdate", "where a=:sysdate", {}},
        dialect_case{"a date formatted by TO_CHAR",
                     "select TO_CHAR(D.DOC_UPDATED_DATE,'YYYY-MM-DD HH24:MI:SS') ,D.DOC_ID",
                     "select strftime('%Y-%m-%d %H:%M:%S',D.DOC_UPDATED_DATE) ,D.DOC_ID",
                     {}},
        dialect_case{"TO_CHAR in any case, blanks around its parts, rewrites inside it",
                     "to_char ( coalesce(X,sysdate) , 'dd.mm.yyyy' ) y",
                     "strftime('%d.%m.%Y', coalesce(X," + now + ") ) y",
                     {}},
        dialect_case{"TO_CHAR of what strftime cannot say stays as written",
                     "TO_CHAR(D,'Mon DD'),TO_CHAR(D,'100%'),TO_CHAR(D,'HH:MI'),"
                     "TO_CHAR(D,'it''s'),TO_CHAR(N,9),TO_CHAR",
                     "TO_CHAR(D,'Mon DD'),TO_CHAR(D,'100%'),TO_CHAR(D,'HH:MI'),"
                     "TO_CHAR(D,'it''s'),TO_CHAR(N,9),TO_CHAR",
                     {}},
        dialect_case{"TO_CHAR of one argument, the text of a number, with rewrites inside it",
                     "select TO_CHAR(coalesce(D.DOC_LENGTH,0)) ,to_char ( N ),"
                     "TO_CHAR(S.nextval+length(')'))",
                     "select CAST(coalesce(D.DOC_LENGTH,0) AS TEXT) ,CAST( N  AS TEXT),"
                     "CAST(:nextval_1+length(')') AS TEXT)",
                     {"S"}},
        dialect_case{"the rest goes to SQLite unchanged",
                     "delete  from EUL4_DOCUMENTS  where DOC_NAME=:b0",
                     "delete  from EUL4_DOCUMENTS  where DOC_NAME=:b0",
                     {}}));

}  // namespace
}  // namespace eulcp
