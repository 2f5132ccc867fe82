// -copyshares as a process: a copy in another EUL shared with the target's users and roles of
// the names its source was shared with, whatever ids they have there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

using rows = std::vector<std::vector<std::string>>;

constexpr std::string_view loading = "\nLoading Worksheet\n\n";
const std::string to_blake = "\nConnected to EUL for UPLOAD as user: blake\n\n";
const std::string not_shared_with_ford =
    "Not shared with FORD: no such user or role in the target EUL\n";
constexpr const char* shares_sql =
    "select AP_ID, AP_TYPE, AP_EU_ID, GD_DOC_ID, AP_PRIV_LEVEL from EUL4_ACCESS_PRIVS "
    "order by AP_ID";

// SCOTT's Sales in the source is shared with the user ALLEN (id 3), the role ANALYSTS (id 4) and
// FORD (id 5), whom the target lacks; the target knows allen and analysts under other ids.
struct shared_source {
  shared_source() {
    eul_file& s = euls.source();
    s.add_user(1, "SCOTT");
    s.add_user(3, "ALLEN");
    s.exec(
        "insert into EUL4_EUL_USERS (EU_ID, EU_USERNAME, EU_ROLE_FLAG) values (4, 'ANALYSTS', 1)");
    s.add_user(5, "FORD");
    s.add_v4_document(10, "Sales", 1, every_byte_value(5000));
    s.exec(
        "insert into EUL4_ACCESS_PRIVS (AP_ID, AP_TYPE, AP_EU_ID, GD_DOC_ID, AP_PRIV_LEVEL) values "
        "(50, 'GD', 3, 10, 1), (51, 'GD', 4, 10, 2), (52, 'GD', 5, 10, 1)");
    eul_file& t = euls.target();
    t.add_user(7, "SCOTT");
    t.add_user(30, "allen");
    t.exec(
        "insert into EUL4_EUL_USERS (EU_ID, EU_USERNAME, EU_ROLE_FLAG) values (40, 'Analysts', 1)");
    t.exec("update EUL_SEQUENCES set NEXT_VALUE = 9000");
  }

  std::vector<std::string> args(std::string_view action, const std::vector<std::string>& extra) {
    std::vector<std::string> a{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                               "touser=" + sqlite_connect_text("blake", "pw", "dst.db"),
                               "action=" + std::string(action), "-copyshares"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  }

  eul_pair euls{eul_version::v4};
};

class copyshares : public ::testing::Test, public shared_source {};

TEST_F(copyshares, ASingleCopyIsSharedWithTheTargetsNamesakes) {
  process_result r =
      euls.run(args("both", {"workbook=Sales", "toschema=SCOTT", "file=wb", "-verify"}));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading), "Inserting discoverer worksheet of 5000 bytes\n" +
                                            to_blake + not_shared_with_ford +
                                            "Verified 5000 bytes of Sales_NEW\n");
  // The copy's id and each share's from the target's own sequence.
  EXPECT_EQ(euls.target().rows(shares_sql),
            (rows{{"9001", "GD", "30", "9000", "1"}, {"9002", "GD", "40", "9000", "2"}}));
}

// A grantee that the target lacks is named once in the run, after the first copy that names it.
TEST_F(copyshares, EveryCopyOfASet) {
  euls.source().add_v4_document(11, "Budget", 1, "budget");
  euls.source().add_v4_document(12, "Zeta", 1, "zeta");
  euls.source().exec(
      "insert into EUL4_ACCESS_PRIVS (AP_ID, AP_TYPE, AP_EU_ID, GD_DOC_ID, AP_PRIV_LEVEL) values "
      "(53, 'GD', 3, 11, 5), (54, 'GD', 5, 12, 1), (55, 'GD', 5, 12, 2)");
  process_result r = euls.run(args("both", {"-all"}));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading),
            to_blake + "Copied Budget of SCOTT to Budget_NEW of SCOTT: 6 bytes\n" +
                "Copied Sales of SCOTT to Sales_NEW of SCOTT: 5000 bytes\n" + not_shared_with_ford +
                "Copied Zeta of SCOTT to Zeta_NEW of SCOTT: 4 bytes\n" + "3 workbooks copied\n");
  EXPECT_EQ(euls.target().rows(shares_sql), (rows{{"9003", "GD", "30", "9000", "5"},
                                                  {"9004", "GD", "30", "9001", "1"},
                                                  {"9005", "GD", "40", "9001", "2"}}));
}

// The shares moved from the replaced workbook are kept, and a grantee who has one of them gets
// no second share from the source.
TEST_F(copyshares, WithKeptSharesNoGranteeTwice) {
  eul_file& t = euls.target();
  t.add_v4_document(20, "Sales", 7, "old");
  t.exec(
      "insert into EUL4_ACCESS_PRIVS (AP_ID, AP_TYPE, AP_EU_ID, GD_DOC_ID, AP_PRIV_LEVEL) values "
      "(60, 'GD', 30, 20, 9)");
  process_result r = euls.run(
      args("both", {"workbook=Sales", "toschema=SCOTT", "file=wb", "-replace", "-keepshares"}));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(t.rows(shares_sql),
            (rows{{"60", "GD", "30", "9000", "9"}, {"9002", "GD", "40", "9000", "2"}}));
  EXPECT_EQ(t.scalar("select group_concat(DOC_ID) from EUL4_DOCUMENTS"), "9000");
}

// A share the target refuses takes the copy back with it, in a single copy and in a set.
TEST_F(copyshares, ARefusedShareRollsTheCopyBack) {
  euls.target().exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON EUL4_ACCESS_PRIVS WHEN NEW.AP_EU_ID = 40 "
      "BEGIN SELECT RAISE(ABORT, 'no shares for roles'); END");
  std::string before = dump_all_but_sequences(euls.target());
  for (const std::vector<std::string>& a :
       {args("both", {"workbook=Sales", "toschema=SCOTT", "file=wb"}), args("both", {"-all"})}) {
    process_result r = euls.run(a);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(oracle_report("no shares for roles")), std::string::npos) << r.out;
    EXPECT_EQ(dump_all_but_sequences(euls.target()), before);
  }
}

}  // namespace
}  // namespace eulcp::testing
