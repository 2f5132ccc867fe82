// Sets and carried shares against the stand-in Oracle client: each statement text prepared once
// per session however many workbooks the set holds, the ids of a set in one query, and the binds
// of the statements that read a set's workbooks and give a copy its shares.
#include <gtest/gtest.h>

#include <map>

#include "db/sql_shape.h"
#include "db/statement_catalogue.h"
#include "oracle_standin.h"

namespace eulcp::testing {
namespace {

constexpr std::string_view loading = "\nLoading Worksheet\n\n";

// Two workbooks in the list, SCOTT's Sales shared once and KING's Budget not at all; each is
// read by its id, then its document. The target knows every owner and grantee as 77, the owners
// spelt as the source spells them.
const std::string two_workbooks =
    "when from EUL4_DOCUMENTS D left join\n"
    "row\nint 10\ntext SCOTT\ntext Sales\nint 3000\ntext 2024-01-02 03:04:05\nint 1\n"
    "row\nint 11\ntext KING\ntext Budget\nint 5\nnull\nint 0\n"
    "when connect by level\nrow\nint 500\nrow\nint 501\n"
    "when UPPER(EU_USERNAME)\nrow\nint 77\ntext SCOTT\n"
    "when UPPER(EU_USERNAME)\nrow\nint 77\ntext KING\n"
    "when select DOC_NAME ,DOC_DEVELOPER_KEY\nrow\ntext Sales\ntext K1\ntext about sales\n"
    "int 3000\nint 1\ntext type\nint 0\ntext ANNA\ntext 2020-01-01 00:00:00\ntext BERT\n"
    "text 2021-01-01 00:00:00\nint 4\n"
    "when select DOC_NAME ,DOC_DEVELOPER_KEY\nrow\ntext Budget\ntext K2\nnull\nint 5\nint 2\n"
    "text type\nint 0\ntext ANNA\nnull\ntext BERT\nnull\nint 5\n"
    "when select DOC_DOCUMENT\nrow\nbytes 3000\n"
    "when select DOC_DOCUMENT\nrow\nbytes 5\n"
    "when from EUL4_ACCESS_PRIVS P\nrow\ntext ALLEN\ntext GD\nint 1\n";

std::vector<std::string> both_all(const std::vector<std::string>& extra) {
  std::vector<std::string> args{"fromuser=scott/tiger@orcl", "touser=eul4/secret@target",
                                "action=both", "-all"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// The session ("svc2") that each run of the statement with this catalogue entry's text ran on.
std::vector<std::string> sessions_of(const std::vector<std::string>& log, const statement& s) {
  std::vector<std::string> sessions;
  std::string sql = shape_sql(s.sql).text;
  for (const std::vector<std::string>& run : statement_calls(log)) {
    if (prepared_sql(log, run) != sql) continue;
    for (const std::string& line : run)
      if (line.starts_with("OCIStmtExecute ")) sessions.push_back(line.substr(15, 4));
  }
  return sessions;
}

TEST(OracleSets, EachTextIsPreparedOncePerSessionAndTheBindsFollowTheSet) {
  standin_client client(two_workbooks);
  process_result r = client.run(both_all({"-copyshares"}));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading),
            "\nConnected to EUL for UPLOAD as user: eul4\n\n"
            "Copied Sales of SCOTT to Sales_NEW of SCOTT: 3000 bytes\n"
            "Copied Budget of KING to Budget_NEW of KING: 5 bytes\n"
            "2 workbooks copied\n");
  std::vector<std::string> log = client.calls();

  std::map<std::string, int> prepared;  // session and text
  for (const std::string& line : log)
    if (line.starts_with("OCIStmtPrepare2 ")) ++prepared[line.substr(0, line.find(" key="))];
  for (const auto& [text, times] : prepared) EXPECT_EQ(times, 1) << text;

  EXPECT_EQ(binds_of(log, statements::v4_new_ids),
            (std::vector<std::vector<std::string>>{{"bind 1 int 2"}}));
  // The ids come from the sequence of the EUL that receives the copies.
  EXPECT_EQ(sessions_of(log, statements::v4_new_ids), std::vector<std::string>{"svc2"});
  EXPECT_EQ(sessions_of(log, statements::v4_list), std::vector<std::string>{"svc1"});
  EXPECT_EQ(binds_of(log, statements::v4_set_row),
            (std::vector<std::vector<std::string>>{{"bind 1 int 10"}, {"bind 1 int 11"}}));
  // The inserts carry the ids of the one query, the set row's columns (the description too) and
  // the owner's id.
  std::vector<std::vector<std::string>> inserts = binds_of(log, statements::insert_set_document);
  ASSERT_EQ(inserts.size(), 2u);
  EXPECT_EQ(inserts[0][0], "bind 1 int 500");
  EXPECT_EQ(inserts[0][1], "bind 2 vcs \"Sales_NEW\"");
  EXPECT_EQ(inserts[0][9], "bind 10 int 77");
  EXPECT_EQ(inserts[0][11], "bind 12 vcs \"about sales\"");
  EXPECT_EQ(inserts[0][12],
            "bind 13 lbi 3000 fnv1a=" + fnv1a(every_byte_value(3000)) + " pieces=1");
  EXPECT_EQ(inserts[1][0], "bind 1 int 501");
  // A set's numbers go as text, so that a NULL would stay NULL.
  EXPECT_EQ(inserts[1][4], "bind 5 vcs \"2\"");
  // Only Sales has a share: its grantee is looked up by name and the share inserted for the
  // copy, its AP_ID from the target's sequence within the statement.
  EXPECT_EQ(binds_of(log, statements::document_shares),
            (std::vector<std::vector<std::string>>{{"bind 1 int 10"}}));
  EXPECT_EQ(binds_of(log, statements::insert_share),
            (std::vector<std::vector<std::string>>{
                {"bind 1 vcs \"GD\"", "bind 2 int 77", "bind 3 int 500", "bind 4 int 1"}}));
  // One commit of the whole set on the target, then the end of the run's.
  EXPECT_EQ(calls_named(log, {"OCITransCommit"}),
            (std::vector<std::string>{"OCITransCommit svc2 err2", "OCITransCommit svc2 err2"}));
  EXPECT_EQ(log.back(), "OCIHandleFree env1 type=1 others_live=0 = 0");
}

// The copies' owner is the target's user that toschema= names, shown as the target spells it,
// and looked up once for the whole set.
TEST(OracleSets, TheCopysOwnerIsShownAsTheTargetSpellsIt) {
  standin_client client(two_workbooks);
  process_result r = client.run(both_all({"toschema=scott"}));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading),
            "\nConnected to EUL for UPLOAD as user: eul4\n\n"
            "Copied Sales of SCOTT to Sales_NEW of SCOTT: 3000 bytes\n"
            "Copied Budget of KING to Budget_NEW of SCOTT: 5 bytes\n"
            "2 workbooks copied\n");
  std::vector<std::string> log = client.calls();
  EXPECT_EQ(binds_of(log, statements::set_target_owner),
            (std::vector<std::vector<std::string>>{{"bind 1 avc \"scott\""}}));
  EXPECT_EQ(sessions_of(log, statements::set_target_owner), std::vector<std::string>{"svc2"});
}

// A failure in the second copy leaves nothing of the first committed.
TEST(OracleSets, AFailedInsertRollsTheTargetBackAndCommitsNothing) {
  standin_client client(two_workbooks +
                        "when insert into EUL4_DOCUMENTS\n"
                        "when insert into EUL4_DOCUMENTS\nerror 20001 ORA-20001: refused\n");
  process_result r = client.run(both_all({}));
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, "Copied Sales of SCOTT to Sales_NEW of SCOTT: 3000 bytes\n"),
            oracle_report("ORA-20001: refused") +
                "In workbook Budget of KING\nThe run was rolled back: no workbook was copied\n");
  std::vector<std::string> log = client.calls();
  // The rollback comes first; the run's closing commit then finds nothing open.
  std::vector<std::string> ends = calls_named(log, {"OCITransCommit", "OCITransRollback"});
  ASSERT_GE(ends.size(), 2u);
  EXPECT_EQ(ends.front(), "OCITransRollback svc2 err2");
  // Once: the statement that failed rolled the set back, and the set does not send another.
  EXPECT_NE(ends[1], "OCITransRollback svc2 err2") << ::testing::PrintToString(ends);
}

// The same set dumped to a folder through the client, and the folder loaded back through it: the
// documents byte for byte, the shares by name, the ids of the load in one query.
TEST(OracleSets, ThroughAFolderAndBack) {
  standin_client client(two_workbooks);
  std::string folder = utf8(client / "backup");
  process_result d =
      client.run({"fromuser=scott/tiger@orcl", "action=dump", "-all", "file=" + folder});
  EXPECT_EQ(d.status, 0) << d.out;
  EXPECT_EQ(text_after(d.out, "\nDumping Worksheet\n\n"),
            "Dumped Sales of SCOTT: 3000 bytes to " + system_path("SCOTT/Sales.dis") +
                "\nDumped Budget of KING: 5 bytes to " + system_path("KING/Budget.dis") +
                "\n"
                "2 workbooks dumped\n");
  EXPECT_TRUE(read_file(client / "backup" / "SCOTT" / "Sales.dis") == every_byte_value(3000));
  EXPECT_EQ(read_file(client / "backup" / "shares.csv"),
            "file,grantee,ap_type,priv_level\r\nSCOTT/Sales.dis,ALLEN,GD,1\r\n");
  std::string manifest = read_file(client / "backup" / "workbooks.csv");
  EXPECT_NE(manifest.find(",10,K1,about sales,1,type,0,ANNA,2020-01-01 00:00:00,BERT,"
                          "2021-01-01 00:00:00,4\r\n"),
            std::string::npos)
      << manifest;

  standin_client target(
      "when connect by level\nrow\nint 700\nrow\nint 701\nwhen UPPER(EU_USERNAME)\nrow\nint 88\n"
      "text SCOTT\nwhen UPPER(EU_USERNAME)\nrow\nint 88\ntext KING\n");
  process_result r = target.run({"fromuser=scott/tiger@orcl", "touser=eul4/secret@target",
                                 "action=load", "-all", "file=" + folder, "-copyshares"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(
      r.out.ends_with("Copied Sales of SCOTT to Sales_NEW of SCOTT: 3000 bytes\n"
                      "Copied Budget of KING to Budget_NEW of KING: 5 bytes\n"
                      "2 workbooks copied\n"))
      << r.out;
  std::vector<std::string> log = target.calls();
  std::vector<std::vector<std::string>> inserts = binds_of(log, statements::insert_set_document);
  ASSERT_EQ(inserts.size(), 2u);
  EXPECT_EQ(inserts[0][0], "bind 1 int 700");
  EXPECT_EQ(inserts[0][11], "bind 12 vcs \"about sales\"");
  EXPECT_EQ(inserts[0][12],
            "bind 13 lbi 3000 fnv1a=" + fnv1a(every_byte_value(3000)) + " pieces=1");
  EXPECT_EQ(inserts[1][0], "bind 1 int 701");
  EXPECT_EQ(binds_of(log, statements::insert_share),
            (std::vector<std::vector<std::string>>{
                {"bind 1 vcs \"GD\"", "bind 2 int 88", "bind 3 int 700", "bind 4 int 1"}}));
  // The source session gives the ids and nothing else.
  EXPECT_EQ(binds_of(log, statements::v4_set_row).size(), 0u);
}

}  // namespace
}  // namespace eulcp::testing
