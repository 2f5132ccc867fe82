// What a set takes of the columns beside a document: a stored DOC_LENGTH that is wrong, NULL or 0
// changes nothing of what is read, written or copied, and NULL numbers and texts stay NULL
// through a folder and from EUL to EUL.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

using rows = std::vector<std::vector<std::string>>;

constexpr std::string_view dumping = "\nDumping Worksheet\n\n";
constexpr std::string_view loading = "\nLoading Worksheet\n\n";
const std::string to_blake = "\nConnected to EUL for UPLOAD as user: blake\n\n";

struct set_euls {
  explicit set_euls(eul_version v) : euls(v) { euls.target().add_user(7, "SCOTT"); }

  std::string source_text() const {
    return "fromuser=" + sqlite_connect_text("scott", "pw", "src.db");
  }
  std::string target_text() const {
    return "touser=" + sqlite_connect_text("blake", "pw", "dst.db");
  }
  process_result dump_all(bool v3) const {
    std::vector<std::string> a{source_text(), "action=dump", "-all", "file=backup"};
    if (v3) a.push_back("-v3");
    return euls.run(a);
  }
  process_result load_all() const {
    return euls.run({source_text(), target_text(), "action=load", "-all", "file=backup"});
  }
  process_result both_all(bool v3) const {
    std::vector<std::string> a{source_text(), target_text(), "action=both", "-all"};
    if (v3) a.push_back("-v3");
    return euls.run(a);
  }

  eul_pair euls;
};

struct length_case {
  const char* name;
  const char* doc_length;  // as SQL
};
void PrintTo(const length_case& c, std::ostream* os) {
  *os << c.name;
}

class SetStoredLength : public ::testing::TestWithParam<std::tuple<length_case, eul_version>> {
 protected:
  bool v3() const { return std::get<1>(GetParam()) == eul_version::v3; }
  const char* doc_length() const { return std::get<0>(GetParam()).doc_length; }

  // Budget's row says what the case says of its 5000 bytes; Sales beside it is right.
  void fill(set_euls& e) const {
    eul_file& s = e.euls.source();
    if (v3()) {
      s.add_v3_document("Budget", "SCOTT", every_byte_value(5000));
      s.add_v3_document("Sales", "SCOTT", "sales");
      s.exec(std::string("update DIS_DOCS_ set DOC_LENGTH = ") + doc_length() +
             " where DOCUMENT_NAME = 'Budget'");
    } else {
      s.add_user(1, "SCOTT");
      s.add_v4_document(10, "Budget", 1, every_byte_value(5000));
      s.add_v4_document(11, "Sales", 1, "sales");
      s.exec(std::string("update EUL4_DOCUMENTS set DOC_LENGTH = ") + doc_length() +
             " where DOC_ID = 10");
    }
  }
};

// Both copies say and hold their documents' own lengths.
void expect_copied_whole(set_euls& e, const process_result& r) {
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading),
            to_blake +
                "Copied Budget of SCOTT to Budget_NEW of SCOTT: 5000 bytes\n"
                "Copied Sales of SCOTT to Sales_NEW of SCOTT: 5 bytes\n"
                "2 workbooks copied\n");
  EXPECT_EQ(e.euls.target().rows("select DOC_NAME, DOC_LENGTH, length(DOC_DOCUMENT) from "
                                 "EUL4_DOCUMENTS order by DOC_NAME"),
            (rows{{"Budget_NEW", "5000", "5000"}, {"Sales_NEW", "5", "5"}}));
}

TEST_P(SetStoredLength, ChangesNothingThroughAFolder) {
  set_euls e(std::get<1>(GetParam()));
  fill(e);
  process_result dump = e.dump_all(v3());
  ASSERT_EQ(dump.status, 0) << dump.out;
  EXPECT_EQ(text_after(dump.out, dumping),
            "Dumped Budget of SCOTT: 5000 bytes to " + system_path("SCOTT/Budget.dis") +
                "\nDumped Sales of SCOTT: 5 bytes to " + system_path("SCOTT/Sales.dis") +
                "\n"
                "2 workbooks dumped\n");
  EXPECT_TRUE(read_file(e.euls / "backup" / "SCOTT" / "Budget.dis") == every_byte_value(5000));
  EXPECT_NE(
      read_file(e.euls / "backup" / "workbooks.csv").find("SCOTT/Budget.dis,SCOTT,Budget,5000,"),
      std::string::npos);

  expect_copied_whole(e, e.load_all());
}

TEST_P(SetStoredLength, ChangesNothingFromEulToEul) {
  set_euls e(std::get<1>(GetParam()));
  fill(e);
  expect_copied_whole(e, e.both_all(v3()));
}

INSTANTIATE_TEST_SUITE_P(Cases, SetStoredLength,
                         ::testing::Combine(::testing::Values(length_case{"ShortByOne", "4999"},
                                                              length_case{"Long", "9000000"},
                                                              length_case{"Null", "NULL"},
                                                              length_case{"Zero", "0"}),
                                            ::testing::Values(eul_version::v4, eul_version::v3)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == eul_version::v3 ? "V3" : "V4");
                         });

// The list shows what the column holds, whatever the document's own length.
TEST(SetStoredLength, TheListKeepsShowingTheStoredColumn) {
  set_euls e(eul_version::v4);
  e.euls.source().add_user(1, "SCOTT");
  e.euls.source().add_v4_document(10, "Budget", 1, every_byte_value(5000), 4999);
  process_result r = e.euls.run({e.source_text(), "action=list", "-csv"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(",SCOTT,Budget,4999,"), std::string::npos) << r.out;
}

// Every column a set carries, NULL in the source: empty in workbooks.csv and NULL again in the
// target, through a folder and from EUL to EUL. The dates are the insert's own.
class SetNulls : public ::testing::Test {
 protected:
  SetNulls() {
    eul_file& s = e.euls.source();
    s.add_user(1, "SCOTT");
    s.add_v4_document(10, "Sales", 1, "sales");
    s.exec(
        "update EUL4_DOCUMENTS set DOC_BATCH = NULL, DOC_ELEMENT_STATE = NULL, NOTM = NULL, "
        "DOC_DESCRIPTION = NULL, DOC_CREATED_BY = NULL, DOC_UPDATED_BY = NULL, "
        "DOC_CREATED_DATE = NULL, DOC_UPDATED_DATE = NULL, DOC_DEVELOPER_KEY = NULL");
  }

  std::vector<std::string> nullable_columns() {
    return e.euls.target()
        .rows(
            "select DOC_BATCH, DOC_ELEMENT_STATE, NOTM, DOC_DESCRIPTION, DOC_CREATED_BY, "
            "DOC_UPDATED_BY from EUL4_DOCUMENTS")
        .at(0);
  }

  set_euls e{eul_version::v4};
};

const std::vector<std::string> all_null{"NULL", "NULL", "NULL", "NULL", "NULL", "NULL"};

TEST_F(SetNulls, AreWrittenEmptyAndLoadedAsNull) {
  ASSERT_EQ(e.dump_all(false).status, 0);
  EXPECT_EQ(read_file(e.euls / "backup" / "workbooks.csv")
                .substr(read_file(e.euls / "backup" / "workbooks.csv").find("\r\n") + 2),
            "SCOTT/Sales.dis,SCOTT,Sales,5,"
            "e04eb29020eaa961e99d3162635e9fe9585c5a1121bd88784c1378aa8837195c,10,,,,"
            "application/vnd.oracle-disco.wb,,,,,,\r\n");
  process_result load = e.load_all();
  ASSERT_EQ(load.status, 0) << load.out;
  EXPECT_EQ(nullable_columns(), all_null);
}

TEST_F(SetNulls, StayNullFromEulToEul) {
  process_result both = e.both_all(false);
  ASSERT_EQ(both.status, 0) << both.out;
  EXPECT_EQ(nullable_columns(), all_null);
}

// Numbers that are there stay what they are, 0 included.
TEST_F(SetNulls, NumbersBesideThemKeepTheirValues) {
  e.euls.source().exec("update EUL4_DOCUMENTS set DOC_BATCH = 0, DOC_ELEMENT_STATE = -5, NOTM = 7");
  ASSERT_EQ(e.dump_all(false).status, 0);
  ASSERT_EQ(e.load_all().status, 0);
  ASSERT_EQ(e.both_all(false).status, 0);
  EXPECT_EQ(e.euls.target().rows("select DOC_BATCH, DOC_ELEMENT_STATE, NOTM, typeof(DOC_BATCH) "
                                 "from EUL4_DOCUMENTS"),
            (rows{{"0", "-5", "7", "integer"}, {"0", "-5", "7", "integer"}}));
}

}  // namespace
}  // namespace eulcp::testing
