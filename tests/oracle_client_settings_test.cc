// What a real client and server bring that the program must not take on trust: the client's
// language settings, a database of another character set than Unicode, a logon's warning, a
// server's error at the execute, and the commit that ending a session makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/sql_shape.h"
#include "db/statement_catalogue.h"
#include "oracle_standin.h"

namespace eulcp::testing {
namespace {

// SCOTT's workbook of this name in the EUL, with its id from the sequence and SCOTT as 77.
std::string single_row(const std::string& name) {
  return "when select DOC_ID\nrow\nint 41\ntext " + name +
         "\ntext KEY\nint 5\nint 3\ntext type\nint 1\ntext ANNA\ntext BERT\nint 9\n"
         "when EUL4_ID_SEQ\nrow\nint 1234\nwhen UPPER(EU_USERNAME)\nrow\nint 77\n";
}

// A set of SCOTT's workbooks of these names, each of 3 bytes, each row read `reads` times.
std::string set_of(const std::vector<std::string>& names, int reads = 1) {
  std::string script = "when from EUL4_DOCUMENTS D left join\n";
  for (std::size_t k = 0; k < names.size(); ++k)
    script += "row\nint " + std::to_string(100 + k) + "\ntext SCOTT\ntext " + names[k] +
              "\nint 3\nnull\nint 0\n";
  script += "when connect by level\n";
  for (std::size_t k = 0; k < names.size(); ++k)
    script += "row\nint " + std::to_string(900 + k) + "\n";
  script += "when UPPER(EU_USERNAME)\nrow\nint 77\ntext SCOTT\n";
  for (int read = 0; read < reads; ++read)
    for (const std::string& name : names)
      script += "when select DOC_NAME ,DOC_DEVELOPER_KEY\nrow\ntext " + name +
                "\nnull\nnull\nint 3\nint 0\nnull\nint 0\nnull\nnull\nnull\nnull\nint 0\n";
  script += "when select DOC_DOCUMENT\nrow\nbytes 3\n";
  return script;
}

std::vector<std::string> load_args(const standin_client& client, std::vector<std::string> extra) {
  std::vector<std::string> args{"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
                                "file=" + utf8(client / "wb"), "action=load"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

std::vector<std::string> lines_starting(const std::vector<std::string>& log,
                                        std::string_view start) {
  std::vector<std::string> picked;
  for (const std::string& line : log)
    if (line.starts_with(start)) picked.push_back(line);
  return picked;
}

// Whether any statement that changes an EUL, or takes an id, was run.
bool changed_or_took_ids(const std::vector<std::string>& log) {
  for (const std::vector<std::string>& run : statement_calls(log)) {
    std::string sql = prepared_sql(log, run);
    for (std::string_view word : {"insert ", "delete ", "update ", "nextval"})
      if (sql.find(word) != std::string::npos) return true;
  }
  return false;
}

// Right after each logon, and before anything else on it, the session compares bytes.
TEST(OracleClientSettings, EachSessionPinsBinaryComparisonRightAfterItsLogon) {
  standin_client client(set_of({"Sales"}));
  process_result r =
      client.run({"fromuser=scott/tiger@orcl", "touser=eul4/secret@target", "action=both", "-all"});
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> log = client.calls();
  std::vector<std::string> after_logons;
  for (std::size_t i = 0; i + 1 < log.size(); ++i)
    if (log[i].starts_with("OCISessionBegin ") && log[i].ends_with(" = 0"))
      after_logons.push_back(log[i + 1].substr(0, log[i + 1].find(" key=")));
  EXPECT_EQ(
      after_logons,
      (std::vector<std::string>{
          "OCIStmtPrepare2 svc1 err1 sql=\"ALTER SESSION SET NLS_COMP=BINARY NLS_SORT=BINARY\"",
          "OCIStmtPrepare2 svc2 err2 sql=\"ALTER SESSION SET NLS_COMP=BINARY NLS_SORT=BINARY\""}));
}

// With NLS_COMP=LINGUISTIC and a caseless sort in the client's environment, a DELETE by name
// would meet SALES and sales too; the pinned comparison meets only the workbook's own name.
TEST(OracleClientSettings, ALinguisticClientReplacesOnlyTheExactName) {
  const std::string database =
      "when database\ncompare linguistic\nstored Sales\nstored SALES\nstored sales\n";
  for (bool set : {false, true}) {
    SCOPED_TRACE(set ? "a set" : "a single copy");
    standin_client client(database + (set ? set_of({"Sales"}) : single_row("Sales")));
    write_file(client / "wb", "bytes");
    process_result r = set ? client.run({"fromuser=scott/tiger@orcl", "touser=eul4/secret@target",
                                         "action=both", "-all", "-replace"})
                           : client.run(load_args(client, {"-replace"}));
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> met = lines_starting(client.calls(), "  matches ");
    EXPECT_FALSE(met.empty());
    for (const std::string& line : met) EXPECT_EQ(line, "  matches \"Sales\"");
  }
}

// A Latin-1 database keeps a character it lacks as "?": a name of another script is refused
// before anything is changed or any id taken, and a Latin-1 name is copied as it is.
TEST(OracleClientSettings, ALatin1DatabaseRefusesANameItCannotHoldAndCopiesOneItCan) {
  const std::string latin1 = "when database\ncharset WE8ISO8859P1\n";
  const std::string cjk = "\xe6\x97\xa5\xe6\x9c\xac";  // 日本
  const std::string cafe = "Caf\xc3\xa9";
  struct name_case {
    const char* what;
    bool set;
    std::vector<std::string> names;
    bool refused;
  };
  for (const name_case& c : {name_case{"single CJK", false, {cjk}, true},
                             name_case{"single Latin-1", false, {cafe}, false},
                             name_case{"set with one CJK", true, {cafe, cjk}, true},
                             name_case{"set of Latin-1", true, {cafe, "Sales"}, false}}) {
    SCOPED_TRACE(c.what);
    // A set's names are walked once more for the database that cannot hold every name, each
    // read again from its source row.
    standin_client client(latin1 + (c.set ? set_of(c.names, 2) : single_row(c.names[0])));
    write_file(client / "wb", "bytes");
    process_result r = c.set ? client.run({"fromuser=scott/tiger@orcl", "touser=eul4/secret@target",
                                           "action=both", "-all"})
                             : client.run(load_args(client, {}));
    std::vector<std::string> log = client.calls();
    std::string refusal =
        "The name " + cjk + "_NEW cannot be stored in the database's character set WE8ISO8859P1\n";
    if (c.refused) {
      EXPECT_EQ(r.status, 1) << r.out;
      EXPECT_NE(r.out.find(refusal), std::string::npos) << r.out;
      EXPECT_FALSE(changed_or_took_ids(log));
    } else {
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_EQ(r.out.find("cannot be stored"), std::string::npos) << r.out;
      bool inserted = false;
      for (const std::string& line : log)
        inserted = inserted || line == "  bind 2 vcs \"Caf\\xc3\\xa9_NEW\"";
      EXPECT_TRUE(inserted);
    }
    // The set is listed on the source alone: the target's own workbooks are no member.
    if (c.set) {
      EXPECT_TRUE(lines_starting(log, "OCIStmtPrepare2 svc2 err2 sql=\"select D.DOC_ID").empty());
    }
    // Each name went through the database once, the one refused the last.
    EXPECT_EQ(lines_starting(log, "OCIStmtPrepare2 svc" + std::string(c.set ? "2" : "1") + " err" +
                                      (c.set ? "2" : "1") + " sql=\"select :b0")
                  .size(),
              1u);
  }
}

// A Unicode database stores every name: no name is sent to be read back.
TEST(OracleClientSettings, AUnicodeDatabaseTakesNoRoundTripForNames) {
  standin_client client(single_row("\xe6\x97\xa5"));
  write_file(client / "wb", "bytes");
  process_result r = client.run(load_args(client, {}));
  ASSERT_EQ(r.status, 0) << r.out;
  for (const std::string& line : client.calls())
    EXPECT_EQ(line.find("sql=\"select :b0"), std::string::npos) << line;
}

// ORA-28002 comes with a logon that succeeds: shown on standard error, and the run goes on.
TEST(OracleClientSettings, ALogonsWarningIsShownAndTheRunGoesOn) {
  const std::string warning = "ORA-28002: the password will expire within 7 days";
  for (const char* user : {"scott", "eul4"}) {
    SCOPED_TRACE(user);
    standin_client client("when logon " + std::string(user) + "\ninfo 28002 " + warning + "\n" +
                          single_row("Sales"));
    write_file(client / "wb", "bytes");
    process_result r = client.run(load_args(client, {"touser=eul4/secret@target"}));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "Note: " + warning + "\n");
    EXPECT_NE(r.out.find("Inserting discoverer worksheet of 5 bytes\n"), std::string::npos);
  }
}

// A prepare does not reach the server: a missing table is told by the execute, and the statement
// is released as any other.
TEST(OracleClientSettings, AServersErrorComesAtTheExecute) {
  standin_client client(
      "when prepare select EU_ID\nerror 942 ORA-00942: table or view does not exist\n");
  process_result r = client.run({"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
                                 "file=" + utf8(client / "wb"), "action=dump"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("ORA-00942: table or view does not exist"), std::string::npos) << r.out;
  std::vector<std::string> log = client.calls();
  std::vector<std::string> executes = calls_named(log, {"OCIStmtExecute"});
  EXPECT_EQ(executes.size(), 3u);  // the two settings, and the owner's lookup that failed
  EXPECT_EQ(log.back(), "OCIHandleFree env1 type=1 others_live=0 = 0");
}

// Ending a session commits what is open in it: a set that fails, even where its rollback
// fails too, ends with nothing committed, by a commit or by the session's end.
TEST(OracleClientSettings, AFailedSetsTeardownCommitsNothing) {
  for (bool rollback_fails : {false, true}) {
    SCOPED_TRACE(rollback_fails ? "its rollback fails" : "its rollback succeeds");
    standin_client client(set_of({"Sales", "Budget"}) +
                          "when insert into EUL4_DOCUMENTS\n"
                          "when insert into EUL4_DOCUMENTS\nerror 20001 ORA-20001: refused\n" +
                          (rollback_fails ? "when rollback\nerror 3135 ORA-03135: connection "
                                            "lost contact\n"
                                          : ""));
    process_result r = client.run(
        {"fromuser=scott/tiger@orcl", "touser=eul4/secret@target", "action=both", "-all"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(lines_starting(client.calls(), "  commits"), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace eulcp::testing
