// What a set refuses before its first change takes nothing from the target: no id of its
// sequence. And one file has one spelling in a manifest, so a second spelling is a second naming.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

constexpr std::string_view loading = "\nLoading Worksheet\n\n";
const std::string to_blake = "\nConnected to EUL for UPLOAD as user: blake\n\n";
const std::string rolled_back = "The run was rolled back: no workbook was copied\n";
const std::string header =
    "file,owner,name,bytes,sha256,id,developer_key,description,batch,content_type,element_state,"
    "created_by,created_date,updated_by,updated_date,notm\r\n";
// SHA-256 of "report".
const std::string report_sha = "845e91831319e89c4d656bdb80c278ac09a7230d61e5dfd2e1b1fbb436ac8917";

// SCOTT's Sales and ADAMS's Plan in the source; the target knows SCOTT only, its sequence at
// 3000.
struct refused_euls {
  explicit refused_euls(eul_version v) : v3(v == eul_version::v3), euls(v) {
    eul_file& s = euls.source();
    if (v3) {
      s.add_v3_document("Sales", "SCOTT", "sales");
      s.add_v3_document("Plan", "ADAMS", "plan");
    } else {
      s.add_user(1, "SCOTT");
      s.add_user(2, "ADAMS");
      s.add_v4_document(10, "Sales", 1, "sales");
      s.add_v4_document(11, "Plan", 2, "plan");
    }
    euls.target().add_user(7, "SCOTT");
    euls.target().exec("update EUL_SEQUENCES set NEXT_VALUE = 3000");
  }

  std::vector<std::string> args(std::vector<std::string> extra) const {
    std::vector<std::string> a{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                               "touser=" + sqlite_connect_text("blake", "pw", "dst.db")};
    a.insert(a.end(), extra.begin(), extra.end());
    if (v3 && extra.front() != "action=load") a.push_back("-v3");
    return a;
  }
  std::string sequence() { return euls.target().scalar("select NEXT_VALUE from EUL_SEQUENCES"); }

  bool v3;
  eul_pair euls;
};

class RefusedSet : public ::testing::TestWithParam<eul_version> {};

TEST_P(RefusedSet, TakesNoIdFromTheTarget) {
  refused_euls e(GetParam());
  struct run_case {
    const char* what;
    std::vector<std::string> args;
    std::string says;
  };
  std::vector<std::string> dump{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                "action=dump", "-all", "file=backup"};
  if (e.v3) dump.push_back("-v3");
  ASSERT_EQ(e.euls.run(dump).status, 0);
  const std::string missing = "Owner ADAMS not found in the target EUL\n";
  for (const run_case& c : {
           run_case{"both -all with a missing owner", {"action=both", "-all"}, missing},
           run_case{
               "load -all with a missing owner", {"action=load", "-all", "file=backup"}, missing},
       }) {
    SCOPED_TRACE(c.what);
    process_result r = e.euls.run(e.args(c.args));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(text_after(r.out, loading), to_blake + c.says + rolled_back);
    EXPECT_EQ(e.sequence(), "3000");
    EXPECT_EQ(e.euls.target().scalar("select count(*) from EUL4_DOCUMENTS"), "0");
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, RefusedSet, ::testing::Values(eul_version::v4, eul_version::v3));

// Two copies of one name for one owner are refused with -keepshares before any id is taken.
TEST(RefusedSet, TwoHeirsOfOneNameTakeNoId) {
  refused_euls e(eul_version::v4);
  e.euls.source().add_v4_document(12, "Sales", 2, "adams's sales");
  process_result r =
      e.euls.run(e.args({"action=both", "-all", "toschema=SCOTT", "-replace", "-keepshares"}));
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("Workbooks named Sales are more than one in the set"), std::string::npos)
      << r.out;
  EXPECT_EQ(e.sequence(), "3000");
}

// SCOTT/./Report 01.dis, SCOTT//Report 01.dis and ./SCOTT/Report 01.dis are SCOTT/Report 01.dis:
// a manifest naming it twice so is refused with nothing changed.
TEST(ManifestSpelling, ASecondSpellingOfOneFileIsRefused) {
  refused_euls e(eul_version::v4);
  std::filesystem::create_directories(e.euls / "backup" / "SCOTT");
  write_file(e.euls / "backup" / "SCOTT" / "Report 01.dis", "report");
  for (const char* second :
       {"SCOTT/./Report 01.dis", "SCOTT//Report 01.dis", "./SCOTT/Report 01.dis"}) {
    SCOPED_TRACE(second);
    write_file(e.euls / "backup" / "workbooks.csv",
               header + "SCOTT/Report 01.dis,SCOTT,Report 01,6," + report_sha + ",,,,,,,,,,,\r\n" +
                   second + ",SCOTT,Report 01,6," + report_sha + ",,,,,,,,,,,\r\n");
    process_result r = e.euls.run(e.args({"action=load", "-all", "file=backup"}));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(
        text_after(r.out, loading),
        "workbooks.csv line 3: the file SCOTT/Report 01.dis is also on line 2\n" + rolled_back);
    EXPECT_EQ(e.euls.target().scalar("select count(*) from EUL4_DOCUMENTS"), "0");
    EXPECT_EQ(e.sequence(), "3000");
  }
}

}  // namespace
}  // namespace eulcp::testing
