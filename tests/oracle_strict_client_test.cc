// The program against the stand-in client made as strict as the strictest real one: what a set's
// ids and workbooks cost in round trips, a set's dump read in one read-only transaction, a client
// without OCIClientVersion, a failed prepare, texts of any script, lengths past 32 bits.
#include <gtest/gtest.h>

#include <map>

#include "db/sql_shape.h"
#include "db/statement_catalogue.h"
#include "oracle_standin.h"

namespace eulcp::testing {
namespace {

// A set of n workbooks of SCOTT, each read by its id, without shares.
std::string set_of(int n) {
  std::string script = "when from EUL4_DOCUMENTS D left join\n";
  for (int k = 0; k < n; ++k)
    script += "row\nint " + std::to_string(100 + k) + "\ntext SCOTT\ntext W" + std::to_string(k) +
              "\nint 3\nnull\nint 0\n";
  script += "when connect by level\n";
  for (int k = 0; k < n; ++k) script += "row\nint " + std::to_string(900 + k) + "\n";
  script += "when UPPER(EU_USERNAME)\nrow\nint 77\ntext SCOTT\n";
  for (int k = 0; k < n; ++k)
    script += "when select DOC_NAME ,DOC_DEVELOPER_KEY\nrow\ntext W" + std::to_string(k) +
              "\nnull\nnull\nint 3\nint 0\nnull\nint 0\nnull\nnull\nnull\nnull\nint 0\n";
  script += "when select DOC_DOCUMENT\nrow\nbytes 3\n";
  return script;
}

int total_round_trips(const std::vector<std::string>& log) {
  int total = 0;
  for (const std::string& line : log)
    if (line.starts_with("round trips ")) total += std::stoi(line.substr(line.rfind(' ') + 1));
  return total;
}

std::vector<std::string> refusals(const std::vector<std::string>& log) {
  std::vector<std::string> refused;
  for (const std::string& line : log)
    if (line.find("refused") != std::string::npos) refused.push_back(line);
  return refused;
}

// The ids come with the execute; every workbook costs the same few round trips however many the
// set holds.
TEST(OracleStrictClient, ASetsIdsTakeOneRoundTripAndEachWorkbookAFixedNumber) {
  std::map<int, int> trips;
  for (int n : {1, 2, 50}) {
    SCOPED_TRACE(n);
    standin_client client(set_of(n));
    process_result r = client.run(
        {"fromuser=scott/tiger@orcl", "touser=eul4/secret@target", "action=both", "-all"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> log = client.calls();
    EXPECT_EQ(round_trips(log, shape_sql(statements::v4_new_ids.sql()).text), 1);
    EXPECT_EQ(round_trips(log, shape_sql(statements::v4_list.sql()).text), 1);
    EXPECT_EQ(refusals(log), std::vector<std::string>{});
    trips[n] = total_round_trips(log);
  }
  // Its row, its document and its insert; the owner is looked up once.
  EXPECT_EQ(trips[2] - trips[1], 3);
  EXPECT_EQ(trips[50] - trips[1], 49 * 3);
}

// A backup is one state of the EUL: the set's reads run in one read-only transaction, which
// ends when they do; the stand-in refuses any change inside it.
TEST(OracleStrictClient, ADumpOfASetReadsInOneReadOnlyTransaction) {
  standin_client client(set_of(2));
  process_result r = client.run(
      {"fromuser=scott/tiger@orcl", "action=dump", "-all", "file=" + utf8(client / "backup")});
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> log = client.calls();
  std::vector<std::string> order;
  for (const std::string& line : log) {
    if (line.find("sql=\"SET TRANSACTION READ ONLY\"") != std::string::npos)
      order.push_back("set transaction");
    else if (line.find("sql=\"select DOC_NAME ,DOC_DEVELOPER_KEY") != std::string::npos)
      order.push_back("row");
    else if (line.starts_with("OCITransRollback ") || line.starts_with("OCITransCommit "))
      order.push_back(line.substr(0, line.find(' ')));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"set transaction", "row", "OCITransRollback",
                                             "OCITransCommit", "OCITransRollback"}));
  EXPECT_EQ(refusals(log), std::vector<std::string>{});
}

// A copy within one EUL reads each workbook as it stands: its first change ends the reading, so
// the stand-in never sees a change inside the read-only transaction.
TEST(OracleStrictClient, ACopyWithinOneEulEndsTheReadingBeforeItsFirstChange) {
  standin_client client(set_of(2));
  process_result r = client.run({"fromuser=scott/tiger@orcl", "action=both", "-all"});
  ASSERT_EQ(r.status, 0) << r.out;
  for (const std::string& line : client.calls())
    EXPECT_EQ(line.find("ORA-01456"), std::string::npos) << line;
}

// Some clients lack OCIClientVersion, which the program has no use for.
TEST(OracleStrictClient, AClientWithoutItsVersionLoads) {
  standin_client client(
      "when upper(EU_USERNAME)\nrow\nint 7\n"
      "when select DOC_LENGTH ,DOC_CONTENT_TYPE\nrow\nint 3\ntext t\nint 10\n"
      "when select DOC_DOCUMENT\nrow\nbytes 3\n",
      unversioned_standin_library_dir());
  process_result r = client.run({"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
                                 "file=" + utf8(client / "wb"), "action=dump"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(read_file(client / "wb"), every_byte_value(3));
}

// What a failed prepare leaves is no statement: nothing is released or used. A prepare fails only
// for a reason of the client's own.
TEST(OracleStrictClient, AFailedPrepareLeavesNothingToRelease) {
  standin_client client(
      "when prepare select EU_ID\nerror 1019 ORA-01019: unable to allocate memory in the user "
      "side\n");
  process_result r = client.run({"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
                                 "file=" + utf8(client / "wb"), "action=dump"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("ORA-01019: unable to allocate memory in the user side"), std::string::npos)
      << r.out;
  std::vector<std::string> log = client.calls();
  EXPECT_EQ(refusals(log), std::vector<std::string>{});
  EXPECT_EQ(log.back(), "OCIHandleFree env1 type=1 others_live=0 = 0");
}

// 100 characters of a three-byte script (300 bytes) in every text the list shows.
TEST(OracleStrictClient, NamesOfAnyScriptUpToTheirLengthAreNotCut) {
  std::string name;
  for (int k = 0; k < 100; ++k) name += "\xe6\x97\xa5";  // 日
  standin_client client("when from EUL4_DOCUMENTS D left join\nrow\nint 10\ntext " + name +
                        "\ntext " + name + "\nint 5\nnull\nint 0\n");
  process_result r = client.run({"fromuser=scott/tiger@orcl", "action=list", "-csv"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(name + "," + name), std::string::npos) << r.out;
}

// A single copy never uses the source's DOC_LENGTH, whatever it holds.
TEST(OracleStrictClient, ALoadWhoseSourceLengthIsPast32BitsCopies) {
  standin_client client(
      "when select DOC_ID\nrow\nint 41\ntext Sales\ntext KEY\nint 8589934592\nint 3\ntext type\n"
      "int 1\ntext ANNA\ntext BERT\nint 9\n"
      "when EUL4_ID_SEQ\nrow\nint 1234\nwhen UPPER(EU_USERNAME)\nrow\nint 77\n");
  write_file(client / "wb", "bytes");
  process_result r = client.run({"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
                                 "file=" + utf8(client / "wb"), "action=load"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("ORA-01455"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace eulcp::testing
