// action=list against the stand-in Oracle client: the query's binds and defines, the fetch loop
// that hands over one row at a time, and a session that ends without a commit.
#include <gtest/gtest.h>

#include "db/sql_shape.h"
#include "db/statement_catalogue.h"
#include "oracle_standin.h"

namespace eulcp::testing {
namespace {

// Stands before the table on standard output, but on standard error with -csv.
const std::string downloading = "\nConnected to EUL for DOWNLOAD as user: scott\n\n";

// The calls of one pass of a list query: its binds, its defines, an execute without
// iterations, then a fetch per row and the one that finds no more.
std::vector<std::string> query_calls(const statement& query, int handle,
                                     const std::vector<std::string>& binds,
                                     const std::vector<std::string>& defines, int rows,
                                     int last_fetch = 100, bool first_run = true) {
  std::string stmt = "stmt" + std::to_string(handle);
  std::vector<std::string> calls;
  if (first_run)
    calls.push_back("OCIStmtPrepare2 svc1 err1 sql=\"" + shape_sql(query.sql).text +
                    "\" key=null language=1 mode=0 = 0 -> " + stmt);
  // Each filter's name stands twice in the text and is bound once.
  std::vector<placeholder> inputs = shape_sql(query.sql).inputs;
  for (std::size_t k = 0; k < binds.size(); k += 2)
    calls.push_back("OCIBindByName " + stmt + " err1 name=:b" + std::to_string(inputs[k].number) +
                    " " + binds[k].substr(0, binds[k].find('|')) +
                    " ind=null alen=null rcode=null maxarr_len=0 curele=null mode=0 = 0");
  for (std::size_t c = 0; c < defines.size(); ++c)
    calls.push_back("OCIDefineByPos " + stmt + " err1 pos=" + std::to_string(c + 1) + " " +
                    defines[c] + " ind=set rlen=null rcode=set mode=0 = 0");
  // The rows come with the execute, and the fetches take them from what it brought.
  calls.push_back("OCIAttrSet " + stmt + " type=4 attr=11 value=1000 size=4 err1 = 0");
  calls.push_back("OCIStmtExecute svc1 " + stmt +
                  " err1 iters=0 rowoff=0 snap_in=null snap_out=null mode=0 = 0");
  for (std::size_t k = 0; k < binds.size(); ++k)
    calls.push_back("  bind " + std::to_string(k + 1) + " " +
                    binds[k].substr(binds[k].find('|') + 1));
  for (int r = 0; r < rows; ++r)
    calls.push_back("OCIStmtFetch2 " + stmt + " err1 nrows=1 orientation=2 offset=0 mode=0 = 0");
  calls.push_back("OCIStmtFetch2 " + stmt +
                  " err1 nrows=1 orientation=2 offset=0 mode=0 = " + std::to_string(last_fetch));
  return calls;
}

// "value_sz=N dty=D|the value as the stand-in reads it"
const std::string owner_bind = "value_sz=1022 dty=9|vcs \"Scott\"";
const std::string name_bind = "value_sz=3 dty=97|avc \"al\"";
const std::string int_define = "value_sz=8 dty=3";
const std::string text_define = "value_sz=1022 dty=9";

// After each "row" comes one line per column, in the order of the defines: id, owner, name,
// length, update time, shares. Document 11 has NULL for the owner, the time and the shares. The
// block answers both passes of the query.
const std::string v4_rows =
    "when from EUL4_DOCUMENTS D left join EUL4_EUL_USERS U\n"
    "row\nint 10\ntext SCOTT\ntext Sales\nint 12345678901\ntext 2024-01-02 03:04:05\nint 2\n"
    "row\nint 11\nnull\ntext Orphan, \"old\"\nint 5\nnull\nnull\n";

TEST(OracleList, RunsTheQueryTwiceFetchingEachRowAndCommitsNothing) {
  standin_client client(v4_rows);
  process_result r =
      client.run({"fromuser=scott/tiger@orcl", "action=list", "fromschema=Scott", "workbook=al"});
  EXPECT_EQ(r.status, 0) << r.out;
  // The client's NULLs read as the empty text and 0; a length past 32 bits is shown as it is.
  EXPECT_EQ(after_banner(r.out),
            downloading +
                "ID  OWNER  NAME                 BYTES  UPDATED              SHARES\n"
                "10  SCOTT  Sales          12345678901  2024-01-02 03:04:05       2\n"
                "11         Orphan, \"old\"            5                            0\n"
                "2 workbooks\n");
  std::vector<std::string> log = client.calls();
  std::vector<std::string> binds{owner_bind, owner_bind, name_bind, name_bind};
  // DOC_LENGTH as text: the column may hold more than an INTEGER does.
  std::vector<std::string> defines{int_define,  text_define, text_define,
                                   text_define, text_define, int_define};
  std::vector<std::vector<std::string>> statements = statement_calls(log);
  ASSERT_EQ(statements.size(), 2u);
  EXPECT_EQ(statements[0], query_calls(statements::v4_list, 3, binds, defines, 2));
  // The second pass runs the statement the first prepared.
  EXPECT_EQ(statements[1], query_calls(statements::v4_list, 3, binds, defines, 2, 100, false));
  EXPECT_EQ(
      calls_named(log, {"OCITransCommit", "OCITransRollback", "OCISessionEnd"}),
      (std::vector<std::string>{"OCITransRollback svc1 err1", "OCISessionEnd svc1 err1 ses1"}));
  EXPECT_EQ(log.back(), "OCIHandleFree env1 type=1 others_live=0 = 0");
}

TEST(OracleList, Version3WithoutFiltersBindsThemEmptyAndCsvNeedsOnePass) {
  standin_client client(
      "when from DIS_DOCS_\nrow\ntext SCOTT\ntext Sales\nint 12\nrow\ntext ADAMS\ntext "
      "Budget\nint 7\n");
  process_result r = client.run({"fromuser=scott/tiger@orcl", "action=list", "-v3", "-csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out_bytes, "owner,name,bytes\r\nSCOTT,Sales,12\r\nADAMS,Budget,7\r\n");
  EXPECT_EQ(after_banner(r.err), downloading);
  std::vector<std::vector<std::string>> statements = statement_calls(client.calls());
  ASSERT_EQ(statements.size(), 1u);
  const std::string empty_owner = "value_sz=1022 dty=9|vcs \"\"";
  const std::string empty_name = "value_sz=1 dty=97|avc \"\"";
  EXPECT_EQ(statements[0],
            query_calls(statements::v3_list, 3, {empty_owner, empty_owner, empty_name, empty_name},
                        {text_define, text_define, text_define}, 2));
}

TEST(OracleList, AFetchThatFailsIsReportedOnceAndEndsTheList) {
  struct failing_case {
    const char* what;
    std::string script;
    std::string report;
  };
  // The first case fails on the third fetch, after two good rows; the second fails on its first
  // row, where the name overflows its variable.
  const failing_case cases[] = {
      {"the fetch after the rows fails",
       v4_rows + "error 1013 ORA-01013: user requested cancel of current operation\n",
       "ORA-01013: user requested cancel of current operation"},
      {"a name longer than its variable",
       "when from EUL4_DOCUMENTS D left join\nrow\nint 10\ntext SCOTT\ntext " +
           std::string(256, 'n') + "\nint 1\nnull\nint 0\n",
       "ORA-01406: fetched column value was truncated"},
  };
  for (const failing_case& c : cases) {
    SCOPED_TRACE(c.what);
    standin_client table(c.script);
    process_result r = table.run({"fromuser=scott/tiger@orcl", "action=list"});
    EXPECT_EQ(r.status, 1);
    // The report follows the connect message directly: a table whose first pass fails prints
    // neither a heading nor the rows already fetched.
    EXPECT_EQ(after_banner(r.out), downloading + oracle_report(c.report));
    EXPECT_EQ(statement_calls(table.calls()).size(), 1u) << "no second pass";

    standin_client csv(c.script);
    r = csv.run({"fromuser=scott/tiger@orcl", "action=list", "-csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(after_banner(r.err), downloading + oracle_report(c.report));
    // Only the report is barred from standard output, because CSV rows fetched before the failure
    // may already have been written there.
    EXPECT_EQ(r.out.find("ORACLE"), std::string::npos) << r.out;
    EXPECT_TRUE(calls_named(csv.calls(), {"OCITransCommit"}).empty());
  }
}

// A column holds characters, whatever bytes they take: names of 255 a-umlauts (510 bytes) and of
// 255 CJK characters (765 bytes) are listed, a name of 256 characters is not taken for one.
TEST(OracleList, NamesOfTheirColumnsCharactersOfAnyScriptAreListed) {
  std::string umlauts, cjk;
  for (int i = 0; i < 255; ++i) umlauts += "\xc3\xa4";
  for (int i = 0; i < 255; ++i) cjk += "\xe4\xb8\xad";
  standin_client client(
      "when from EUL4_DOCUMENTS D left join EUL4_EUL_USERS U\n"
      "row\nint 10\ntext SCOTT\ntext " +
      umlauts + "\nint 5\nnull\nint 0\nrow\nint 11\ntext SCOTT\ntext " + cjk +
      "\nint 6\nnull\nint 0\n");
  process_result r = client.run({"fromuser=scott/tiger@orcl", "action=list", "-csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(",SCOTT," + umlauts + ",5,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(",SCOTT," + cjk + ",6,"), std::string::npos) << r.out;

  standin_client longer(
      "when from EUL4_DOCUMENTS D left join EUL4_EUL_USERS U\n"
      "row\nint 10\ntext SCOTT\ntext " +
      umlauts + "a\nint 5\nnull\nint 0\n");
  r = longer.run({"fromuser=scott/tiger@orcl", "action=list", "-csv"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.err.find("ORA-01406"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace eulcp::testing
