// The program against the stand-in Oracle client: what each answer of the database makes of the
// run, on standard output, in the calls that follow, and in the exit status.
#include <gtest/gtest.h>

#include "oracle_standin.h"

namespace eulcp::testing {
namespace {

const std::string downloading = "\nConnected to EUL for DOWNLOAD as user: scott\n\n";
const std::string dumping = downloading + "\nDumping Worksheet\n\n";
const std::string loading = downloading + "\nLoading Worksheet\n\n";

std::vector<std::string> transaction_calls(const standin_client& client) {
  return calls_named(client.calls(), {"OCITransCommit", "OCITransRollback"});
}

bool prepared(const standin_client& client, std::string_view sql_part) {
  for (const std::string& line : client.calls())
    if (line.starts_with("OCIStmtPrepare2 ") && line.find(sql_part) != std::string::npos)
      return true;
  return false;
}

void expect_no_password(const process_result& r, std::string_view password) {
  EXPECT_EQ(r.out.find(password), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find(password), std::string::npos) << r.err;
}

std::vector<std::string> dump_v4(const standin_client& client) {
  return {"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
          "file=" + utf8(client / "wb"), "action=dump"};
}

std::vector<std::string> load_v4(const standin_client& client, bool replace = false) {
  std::vector<std::string> args{"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
                                "file=" + utf8(client / "wb"), "action=load"};
  if (replace) args.push_back("-replace");
  return args;
}

const std::string v4_row =
    "when select DOC_ID\nrow\nint 41\ntext Sales\ntext KEY\nint 4\nint 3\ntext type\nint 1\n"
    "text ANNA\ntext BERT\nint 9\n"
    "when EUL4_ID_SEQ\nrow\nint 1234\n";
const std::string target_owner = "when UPPER(EU_USERNAME)\nrow\nint 77\n";

TEST(OracleAnswers, FailedLogonIsReportedAndEndsTheRun) {
  standin_client client(
      "when logon scott\nerror 1017 ORA-01017: invalid username/password; logon denied\n");
  process_result r = client.run(dump_v4(client));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_banner(r.out),
            oracle_report("ORA-01017: invalid username/password; logon denied"));
  expect_no_password(r, "tiger");
  std::vector<std::string> log = client.calls();
  EXPECT_FALSE(prepared(client, ""));
  // Attached, refused, detached again, and nothing left behind.
  EXPECT_EQ(
      calls_named(log, {"OCISessionBegin", "OCISessionEnd", "OCIServerDetach"}),
      (std::vector<std::string>{"OCISessionBegin svc1 err1 ses1", "OCIServerDetach srv1 err1"}));
  EXPECT_EQ(log.back(), "OCIHandleFree env1 type=1 others_live=0 = 0");
}

// Names must reach the database as the UTF-8 the program holds, whatever NLS_LANG says.
TEST(OracleAnswers, TheEnvironmentSpeaksUtf8) {
  standin_client client("");
  client.run(dump_v4(client));
  std::vector<std::string> created;
  for (const std::string& line : client.calls())
    if (line.starts_with("OCIEnvNlsCreate ")) created.push_back(line);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_NE(created[0].find(" charset=873 ncharset=873 "), std::string::npos) << created[0];
}

TEST(OracleAnswers, ConnectTextsLogOnAsTheyAreSplit) {
  struct logon_case {
    std::string text;
    std::string attach;                   // the identifier the server is attached with
    std::vector<std::string> user_attrs;  // what the session handle is given
    std::string begin;
  };
  const logon_case cases[] = {
      {"scott/tiger@orcl",
       "dblink=\"orcl\" len=4",
       {"attr=22 value=\"scott\" size=5", "attr=23 value=<password> size=5"},
       "cred=1"},
      {"scott/\"p@ss/w\"@orcl",
       "dblink=\"orcl\" len=4",
       {"attr=22 value=\"scott\" size=5", "attr=23 value=<password> size=6"},
       "cred=1"},
      {"scott/tiger@dbhost:1521/orclpdb",
       "dblink=\"dbhost:1521/orclpdb\" len=19",
       {"attr=22 value=\"scott\" size=5", "attr=23 value=<password> size=5"},
       "cred=1"},
      {"scott/tiger",
       "dblink=null len=0",
       {"attr=22 value=\"scott\" size=5", "attr=23 value=<password> size=5"},
       "cred=1"},
      {"/", "dblink=null len=0", {}, "cred=2"},
      {"/@orcl", "dblink=\"orcl\" len=4", {}, "cred=2"},
      // no password: the server refuses the logon
      {"scott@orcl", "dblink=\"orcl\" len=4", {"attr=22 value=\"scott\" size=5"}, "cred=1"},
  };
  for (const logon_case& c : cases) {
    SCOPED_TRACE(c.text);
    standin_client client("");
    process_result r = client.run({"fromuser=" + c.text, "workbook=Sales", "toschema=SCOTT",
                                   "file=" + utf8(client / "wb"), "action=dump"});
    std::vector<std::string> attach, attrs, begin;
    for (const std::string& line : client.calls()) {
      for (std::string_view password : {"tiger", "p@ss/w"})
        EXPECT_EQ(line.find(password), std::string::npos) << line;
      if (line.starts_with("OCIServerAttach ")) attach.push_back(line);
      if (line.starts_with("OCIAttrSet ses1 ")) attrs.push_back(line);
      if (line.starts_with("OCISessionBegin ")) begin.push_back(line);
    }
    ASSERT_EQ(attach.size(), 1u);
    EXPECT_EQ(attach[0], "OCIServerAttach srv1 err1 " + c.attach + " mode=0 = 0");
    std::vector<std::string> expected_attrs;
    for (const std::string& a : c.user_attrs)
      expected_attrs.push_back("OCIAttrSet ses1 type=9 " + a + " err1 = 0");
    EXPECT_EQ(attrs, expected_attrs);
    ASSERT_EQ(begin.size(), 1u);
    EXPECT_TRUE(begin[0].starts_with("OCISessionBegin svc1 err1 ses1 " + c.begin + " mode=0"))
        << begin[0];
    if (c.text == "scott@orcl") {
      EXPECT_EQ(after_banner(r.out), oracle_report("ORA-01005: null password given; logon denied"));
      EXPECT_EQ(r.status, 1);
    }
  }
}

// The client may read a password only when the logon runs: each must be there as written until
// its own logon is done, also when the target's connect text is the source's.
TEST(OracleAnswers, EachLogonGetsItsPasswordAsWritten) {
  struct password_case {
    const char* name;
    std::string touser;
    std::string target_rule;
    bool accepted;
  };
  const password_case cases[] = {
      {"a target of its own", "blake/T0Secret@target",
       "when logon blake\npassword " + fnv1a("T0Secret") + "\n", true},
      {"the source's text again", "scott/tiger@orcl", "", true},
      {"a quoted password", "blake/\"p@ss/w\"@target",
       "when logon blake\npassword " + fnv1a("p@ss/w") + "\n", true},
      {"a wrong password", "blake/lion@target",
       "when logon blake\npassword " + fnv1a("T0Secret") + "\n", false},
  };
  for (const password_case& c : cases) {
    SCOPED_TRACE(c.name);
    standin_client client(v4_row + target_owner + "when logon scott\npassword " + fnv1a("tiger") +
                          "\n" + c.target_rule);
    write_file(client / "wb", "doc");
    std::vector<std::string> args = load_v4(client);
    args.push_back("touser=" + c.touser);
    process_result r = client.run(args);
    std::string user = c.touser.substr(0, c.touser.find('/'));
    std::string inserting = loading + "Inserting discoverer worksheet of 3 bytes\n";
    if (c.accepted) {
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_EQ(after_banner(r.out),
                inserting + "\nConnected to EUL for UPLOAD as user: " + user + "\n\n");
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(after_banner(r.out),
                inserting + oracle_report("ORA-01017: invalid username/password; logon denied"));
    }
  }
}

TEST(OracleAnswers, ErrorTextIsCutToItsFirstSeventyCharacters) {
  const std::string text =
      "ORA-00942: table or view does not exist, with more words than a line of seventy holds";
  standin_client client("when upper(EU_USERNAME)\nerror 942 " + text + "\\nHelp: second line\n");
  process_result r = client.run(dump_v4(client));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_banner(r.out), dumping + oracle_report(text.substr(0, 70)));
  EXPECT_EQ(read_file(client / "wb"), "");
  // The dump ends there; statement 18 still ends the run.
  EXPECT_FALSE(prepared(client, "DOC_LENGTH"));
  EXPECT_EQ(transaction_calls(client),
            (std::vector<std::string>{"OCITransCommit svc1 err1", "OCITransRollback svc1 err1"}));
}

TEST(OracleAnswers, TooLongValueIsTruncationAndTheDumpEnds) {
  struct truncation_case {
    const char* name;
    std::string script;
  };
  const truncation_case cases[] = {
      {"content type of 101 characters",
       "when upper(EU_USERNAME)\nrow\nint 7\n"
       "when select DOC_LENGTH ,DOC_CONTENT_TYPE\nrow\nint 10\ntext " +
           std::string(101, 'x') + "\nint 10\n"},
  };
  for (const truncation_case& c : cases) {
    SCOPED_TRACE(c.name);
    standin_client client(c.script);
    process_result r = client.run(dump_v4(client));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(after_banner(r.out),
              dumping + oracle_report("ORA-01406: fetched column value was truncated"));
    EXPECT_EQ(read_file(client / "wb"), "");
  }
}

// The stored length is the server's to tell, not the read's to obey: short, NULL or 0 beside a
// document of 4100 bytes, the file gets all of them.
TEST(OracleAnswers, AStoredLengthNeverCutsTheDocument) {
  for (const char* length : {"int 4000", "null", "int 0"}) {
    SCOPED_TRACE(length);
    standin_client client(
        "when upper(EU_USERNAME)\nrow\nint 7\n"
        "when select DOC_LENGTH ,DOC_CONTENT_TYPE\nrow\n" +
        std::string(length) +
        "\ntext t\nint 10\n"
        "when select DOC_DOCUMENT\nrow\nbytes 4100\n");
    process_result r = client.run(dump_v4(client));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_file(client / "wb"), every_byte_value(4100));
  }
}

TEST(OracleAnswers, NullReadsAsZeroOrEmptyText) {
  standin_client client(
      "when select DOC_ID\nrow\nint 41\ntext Sales\nnull\nnull\nnull\nnull\nnull\nnull\nnull\n"
      "null\nwhen EUL4_ID_SEQ\nrow\nint 1234\n" +
      target_owner);
  write_file(client / "wb", "doc");
  process_result r = client.run(load_v4(client));
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<std::vector<std::string>> statements = statement_calls(client.calls());
  ASSERT_FALSE(statements.empty());
  std::vector<std::string> binds;
  for (const std::string& line : statements.back())
    if (line.starts_with("  bind ")) binds.push_back(line);
  EXPECT_EQ(binds, (std::vector<std::string>{
                       "  bind 1 int 1234", "  bind 2 vcs \"Sales_NEW\"", "  bind 3 int 1234",
                       "  bind 4 int 3", "  bind 5 int 0", "  bind 6 vcs \"\"", "  bind 7 vcs \"\"",
                       "  bind 8 vcs \"\"", "  bind 9 int 0", "  bind 10 int 77", "  bind 11 int 0",
                       "  bind 12 lbi 3 fnv1a=" + fnv1a("doc") + " pieces=1"}));
}

TEST(OracleAnswers, SecondRowFailsTheLoadBeforeAnyChange) {
  standin_client client(
      "when select DOC_ID\nrow\nint 41\ntext Sales\ntext K\nint 4\nint 3\n"
      "text t\nint 1\ntext A\ntext B\nint 9\n"
      "row\nint 42\ntext SALES\ntext K\nint 4\nint 3\ntext t\nint 1\ntext A\n"
      "text B\nint 9\n");
  write_file(client / "wb", "doc");
  process_result r = client.run(load_v4(client));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_banner(r.out),
            loading + "Inserting discoverer worksheet of 3 bytes\n" +
                oracle_report("ORA-01422: exact fetch returns more than requested number of rows"));
  EXPECT_FALSE(prepared(client, "EUL4_ID_SEQ"));
  // The load's rollback, then statement 18 and the session's end.
  EXPECT_EQ(transaction_calls(client),
            (std::vector<std::string>{"OCITransRollback svc1 err1", "OCITransCommit svc1 err1",
                                      "OCITransRollback svc1 err1"}));
}

// The deletes of -replace are open when the insert fails; a rollback that fails too must not be
// followed by the commit that ends the run, nor by a session end, which commits what is open.
TEST(OracleAnswers, FailedRollbackEndsTheRunWithoutCommit) {
  standin_client client(v4_row + target_owner +
                        "when insert into EUL4_DOCUMENTS\n"
                        "error 1 ORA-00001: unique constraint (EUL.EUL4_DOC_PK) violated\n"
                        "when rollback\nerror 3135 ORA-03135: connection lost contact\n");
  write_file(client / "wb", "doc");
  process_result r = client.run(load_v4(client, true));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_banner(r.out),
            loading + "Inserting discoverer worksheet of 3 bytes\n" +
                oracle_report("ORA-00001: unique constraint (EUL.EUL4_DOC_PK) violated") +
                oracle_report("ORA-03135: connection lost contact"));
  std::vector<std::string> log = client.calls();
  EXPECT_TRUE(calls_named(log, {"OCITransCommit"}).empty());
  EXPECT_TRUE(calls_named(log, {"OCISessionEnd"}).empty());
}

TEST(OracleAnswers, MissingOwnerInsertsNothing) {
  standin_client client(v4_row);
  write_file(client / "wb", "doc");
  process_result r = client.run(load_v4(client));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_banner(r.out), loading + "Inserting discoverer worksheet of 3 bytes\n" +
                                     "Owner SCOTT not found in the target EUL\n");
  EXPECT_FALSE(prepared(client, "insert"));
}

TEST(OracleAnswers, FailedInsertIsRolledBackAndNotCommitted) {
  standin_client client(v4_row + target_owner +
                        "when insert into EUL4_DOCUMENTS\n"
                        "error 1 ORA-00001: unique constraint (EUL.EUL4_DOC_PK) violated\n");
  write_file(client / "wb", "doc");
  process_result r = client.run(load_v4(client, true));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_banner(r.out),
            loading + "Inserting discoverer worksheet of 3 bytes\n" +
                oracle_report("ORA-00001: unique constraint (EUL.EUL4_DOC_PK) violated"));
  // The deletes of -replace are undone with the insert; only statement 18 commits, nothing.
  std::vector<std::string> log = client.calls();
  auto insert = std::find_if(log.begin(), log.end(), [](const std::string& line) {
    return line.starts_with("OCIStmtExecute") && line.ends_with(" = -1");
  });
  ASSERT_NE(insert, log.end());
  EXPECT_EQ(calls_named({insert, log.end()}, {"OCITransCommit", "OCITransRollback"}),
            (std::vector<std::string>{"OCITransRollback svc1 err1", "OCITransCommit svc1 err1",
                                      "OCITransRollback svc1 err1"}));
  EXPECT_EQ(calls_named({log.begin(), insert}, {"OCITransCommit", "OCITransRollback"}).size(), 0u);
}

// Nothing to replace: a DELETE that meets no row may answer OCI_NO_DATA.
TEST(OracleAnswers, DeleteWithoutRowsLetsTheLoadGoOn) {
  standin_client client(v4_row + target_owner +
                        "when delete  from EUL4_ACCESS_PRIVS\nnodata\n"
                        "when delete  from EUL4_DOCUMENTS\nnodata\n");
  write_file(client / "wb", "doc");
  process_result r = client.run(load_v4(client, true));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after_banner(r.out), loading + "Inserting discoverer worksheet of 3 bytes\n");
  EXPECT_TRUE(prepared(client, "insert"));
  EXPECT_EQ(transaction_calls(client),
            (std::vector<std::string>{"OCITransCommit svc1 err1", "OCITransCommit svc1 err1",
                                      "OCITransRollback svc1 err1"}));
}

TEST(OracleAnswers, FailedTargetConnectEndsTheLoadAndCommitsNothing) {
  standin_client client(v4_row +
                        "when attach nowhere\n"
                        "error 12154 ORA-12154: TNS:could not resolve the connect "
                        "identifier specified\n");
  write_file(client / "wb", "doc");
  std::vector<std::string> args = load_v4(client);
  args.push_back("touser=eul4/secret@nowhere");
  process_result r = client.run(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_banner(r.out),
            loading + "Inserting discoverer worksheet of 3 bytes\n" +
                oracle_report("ORA-12154: TNS:could not resolve the connect identifier specified"));
  expect_no_password(r, "secret");
  expect_no_password(r, "tiger");
  EXPECT_EQ(transaction_calls(client), (std::vector<std::string>{"OCITransRollback svc1 err1"}));
  std::vector<std::string> log = client.calls();
  EXPECT_EQ(log.back(), "OCIHandleFree env1 type=1 others_live=0 = 0");
  for (const std::string& line : log) EXPECT_FALSE(line.starts_with("unfreed")) << line;
}

}  // namespace
}  // namespace eulcp::testing
