#include "db/sql_shape.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "db/statement_catalogue.h"
#include "test_statements.h"

namespace eulcp {

bool operator==(const placeholder& a, const placeholder& b) {
  return a.position == b.position && a.number == b.number;
}
void PrintTo(const placeholder& p, std::ostream* os) {
  *os << "{" << p.position << ", :b" << p.number << "}";
}

namespace {

// Blank runs collapsed: where the INTO clause stood is of no matter to the database.
std::string squeezed(std::string_view text) {
  std::istringstream words{std::string(text)};
  std::string word, out;
  while (words >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

struct select_case {
  const statement* entry;
  std::vector<int> outputs;
  std::vector<placeholder> inputs;
  std::string text;  // squeezed
};
void PrintTo(const select_case& c, std::ostream* os) {
  *os << "statement " << c.entry->name;
}

class catalogue_selects : public ::testing::TestWithParam<select_case> {};

TEST_P(catalogue_selects, LoseTheirIntoClause) {
  const select_case& c = GetParam();
  sql_shape shape = shape_sql(c.entry->sql);
  EXPECT_EQ(shape.outputs, c.outputs);
  EXPECT_EQ(shape.inputs, c.inputs);
  EXPECT_EQ(squeezed(shape.text), c.text);
}

const std::string owner_text =
    "select EU_ID from EUL4_EUL_USERS where upper(EU_USERNAME)=upper(:b1)";

INSTANTIATE_TEST_SUITE_P(
    SqlShape, catalogue_selects,
    ::testing::Values(
        select_case{&statements::v3_document_size.untyped,
                    {0, 1},
                    {{2, 2}, {3, 3}},
                    "select DOC_LENGTH ,'application/vnd.oracle-disco.wb' from DIS_DOCS_ where "
                    "(UPPER(trim(DOCUMENT_NAME))=UPPER(:b2) and UPPER(trim(OWNER))=UPPER(:b3))"},
        select_case{&statements::v4_owner_for_size.untyped, {0}, {{1, 1}}, owner_text},
        select_case{&statements::v4_document_size.untyped,
                    {0, 1, 2},
                    {{3, 3}, {4, 4}, {5, 3}},
                    "select DOC_LENGTH ,DOC_CONTENT_TYPE ,DOC_ID from EUL4_DOCUMENTS where "
                    "(UPPER(trim(DOC_NAME))=UPPER(:b3) and DOC_EU_ID=:b4 and "
                    "UPPER(DOC_NAME)=UPPER(:b3))"},
        select_case{&statements::v3_document_content.untyped,
                    {0},
                    {{1, 1}, {2, 2}},
                    "select DOCUMENT from DIS_DOCS_ where (UPPER(DOCUMENT_NAME)=UPPER(:b1) and "
                    "UPPER(OWNER)=UPPER(:b2))"},
        select_case{&statements::v3_workbook_row.untyped,
                    {0, 1, 2, 3, 4, 5, 6},
                    {{7, 7}, {8, 8}},
                    "select DOCUMENT_NAME ,DOC_LENGTH ,BATCH ,'application/vnd.oracle-disco.wb' "
                    ",MODIFIED_BY ,MODIFIED_BY ,0 from DIS_DOCS_ where "
                    "(UPPER(DOCUMENT_NAME)=UPPER(:b7) and UPPER(OWNER)=UPPER(:b8))"},
        select_case{&testing::v3_new_id.untyped, {0}, {}, "select EUL_ID_SEQ.nextval from DUAL"},
        select_case{&statements::v4_workbook_row.untyped,
                    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                    {{10, 10}},
                    "select DOC_ID ,DOC_NAME ,DOC_DEVELOPER_KEY ,DOC_LENGTH ,DOC_BATCH "
                    ",DOC_CONTENT_TYPE ,DOC_ELEMENT_STATE ,DOC_CREATED_BY ,DOC_UPDATED_BY ,NOTM "
                    "from EUL4_DOCUMENTS where UPPER(DOC_NAME)=UPPER(:b10)"},
        select_case{
            &statements::v4_new_id.untyped, {0}, {}, "select EUL4_ID_SEQ.nextval from DUAL"},
        select_case{&statements::target_owner.untyped,
                    {0},
                    {{1, 1}},
                    "select EU_ID from EUL4_EUL_USERS where UPPER(EU_USERNAME)=UPPER(:b1)"}));

TEST(SqlShape, ChangesKeepTheirTextAndEveryPlaceholder) {
  for (const statement* n :
       {&statements::delete_access_privs.untyped, &statements::delete_documents.untyped}) {
    std::string_view sql = n->sql;
    sql_shape shape = shape_sql(sql);
    EXPECT_EQ(shape.text, sql) << n->name;
    EXPECT_TRUE(shape.outputs.empty()) << n->name;
    EXPECT_EQ(shape.inputs, (std::vector<placeholder>{{0, 0}})) << n->name;
  }
}

TEST(SqlShape, InsertBindsItsRepeatedPlaceholderAtBothPositions) {
  std::string_view sql = statements::insert_document.sql();
  sql_shape shape = shape_sql(sql);
  EXPECT_EQ(shape.text, sql);
  EXPECT_TRUE(shape.outputs.empty());
  std::vector<placeholder> expected{{0, 0}, {1, 1}, {2, 0}};
  for (int k = 3; k <= 11; ++k) expected.push_back({k, k});
  EXPECT_EQ(shape.inputs, expected);
}

TEST(SqlShape, QuotedLiteralsAreLeftAloneAndNotCounted) {
  sql_shape shape = shape_sql(
      "select 'keep into :b9, it''s' ,c into :b0,:b1 from t where a=':b2 into' and b=:b2");
  EXPECT_EQ(shape.outputs, (std::vector<int>{0, 1}));
  EXPECT_EQ(shape.inputs, (std::vector<placeholder>{{2, 2}}));
  EXPECT_EQ(squeezed(shape.text),
            "select 'keep into :b9, it''s' ,c from t where a=':b2 into' and b=:b2");
}

TEST(SqlShape, KeywordsAndPlaceholdersInAnyCase) {
  sql_shape shape = shape_sql("SELECT x INTO :B0 FROM t WHERE y=:B1");
  EXPECT_EQ(shape.outputs, (std::vector<int>{0}));
  EXPECT_EQ(shape.inputs, (std::vector<placeholder>{{1, 1}}));
  EXPECT_EQ(squeezed(shape.text), "SELECT x FROM t WHERE y=:B1");
}

TEST(SqlShape, IntoInsideAWordIsNoClause) {
  sql_shape shape = shape_sql("select INTO_DATE ,x_into into :b0 from t");
  EXPECT_EQ(shape.outputs, (std::vector<int>{0}));
  EXPECT_EQ(squeezed(shape.text), "select INTO_DATE ,x_into from t");
}

}  // namespace
}  // namespace eulcp
