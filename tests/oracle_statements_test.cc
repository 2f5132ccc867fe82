// The program against the stand-in Oracle client: every catalogue statement reaches OCI with
// exactly the binds and defines its host variables call for, on the session it belongs to, and
// every session ends as the run requires.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "db/sql_shape.h"
#include "db/statement_catalogue.h"
#include "oracle_standin.h"

namespace eulcp::testing {
namespace {

constexpr int dty_int = 3;
constexpr int dty_vcs = 9;
constexpr int dty_lbi = 24;
constexpr int most_value_size = 2147483647;
constexpr std::size_t piece = 256 * 1024;
constexpr int dty_avc = 97;

// The index in the vector gives the position, so binds must be listed in the order of the
// placeholders. Size and type are checked on the bind call, the value on a line logged after the
// execute.
struct bind {
  int value_sz;
  int dty;
  std::string value;  // as the stand-in reads it at the execute
};

// No value is kept here: what comes back is scripted by the test, and shows up in later binds or
// in the dumped file.
struct define {
  int value_sz;
  int dty;
};

struct statement {
  const eulcp::statement* entry;  // the catalogue's, for its text
  std::vector<bind> binds;
  std::vector<define> defines;
  bool finds_no_row = false;  // a check that looks for what should not be there
};

// Numbers are 8 bytes; texts have room for 4 bytes a character.
const define int_out{8, dty_int};
const define name_out{1022, dty_vcs};
const define length_text_out{162, dty_vcs};

bind int_in(int v) {
  return {8, dty_int, "int " + std::to_string(v)};
}
bind name_in(std::string_view v) {
  return {1022, dty_vcs, "vcs \"" + std::string(v) + "\""};
}
bind charz_in(std::string_view v) {
  return {static_cast<int>(v.size()) + 1, dty_avc, "avc \"" + std::string(v) + "\""};
}
// A document goes in pieces, the stand-in reading exactly the bytes of the file.
bind document_in(std::string_view bytes) {
  return {most_value_size, dty_lbi,
          "lbi " + std::to_string(bytes.size()) + " fnv1a=" + fnv1a(bytes) +
              " pieces=" + std::to_string((bytes.size() + piece - 1) / piece)};
}
// And comes out in pieces, through a define of no storage of its own.
const define document_out{most_value_size, dty_lbi};

// The calls one statement makes when it succeeds: a SELECT finds its one row and then no other
// (unless it reads by its key), its document defined away from the caller's block for that; a
// change is asked its rows. Its text is prepared at its first run in the session only; each
// placeholder name is bound once.
// The binds are listed by place in the text, as the stand-in logs the values at the execute.
std::vector<std::string> calls_of(const statement& s, int handle, std::string_view session,
                                  bool first_run) {
  std::string stmt = "stmt" + std::to_string(handle);
  std::string svc = "svc" + std::string(session);
  std::string err = "err" + std::string(session);
  const eulcp::statement& entry = *s.entry;
  std::vector<std::string> calls;
  if (first_run)
    calls.push_back("OCIStmtPrepare2 " + svc + " " + err + " sql=\"" + shape_sql(entry.sql).text +
                    "\" key=null language=1 mode=0 = 0 -> " + stmt);
  std::vector<int> named;
  std::vector<placeholder> inputs = shape_sql(entry.sql).inputs;
  for (std::size_t k = 0; k < s.binds.size() && k < inputs.size(); ++k) {
    if (std::find(named.begin(), named.end(), inputs[k].number) != named.end()) continue;
    named.push_back(inputs[k].number);
    const bool in_pieces = s.binds[k].dty == dty_lbi;
    calls.push_back(
        "OCIBindByName " + stmt + " " + err + " name=:b" + std::to_string(inputs[k].number) +
        " value_sz=" + std::to_string(s.binds[k].value_sz) +
        " dty=" + std::to_string(s.binds[k].dty) +
        " ind=null alen=null rcode=null maxarr_len=0 curele=null mode=" + (in_pieces ? "2" : "0") +
        " = 0");
    if (in_pieces)
      calls.push_back("OCIBindDynamic * " + err + " ictx=set icb=set octx=set ocb=set = 0");
  }
  for (std::size_t c = 0; c < s.defines.size(); ++c) {
    const bool in_pieces = s.defines[c].dty == dty_lbi;
    calls.push_back("OCIDefineByPos " + stmt + " " + err + " pos=" + std::to_string(c + 1) +
                    " value_sz=" + std::to_string(s.defines[c].value_sz) +
                    " dty=" + std::to_string(s.defines[c].dty) +
                    (in_pieces ? " ind=null rlen=null rcode=null mode=2 = 0"
                               : " ind=set rlen=null rcode=set mode=0 = 0"));
    if (in_pieces) calls.push_back("OCIDefineDynamic * " + err + " octx=set ocb=set = 0");
  }
  // A SELECT that finds no row says so at its execute, which fetches its first row.
  calls.push_back(
      "OCIStmtExecute " + svc + " " + stmt + " " + err +
      " iters=1 rowoff=0 snap_in=null snap_out=null mode=0 = " + (s.finds_no_row ? "100" : "0"));
  for (std::size_t k = 0; k < s.binds.size(); ++k)
    calls.push_back("  bind " + std::to_string(k + 1) + " " + s.binds[k].value);
  // A read by its key asks for no second row, so its document needs no second define.
  for (std::size_t c = 0; c < s.defines.size(); ++c)
    if (s.defines[c].dty == dty_lbi && entry.kind == statement_kind::select_into)
      calls.push_back("OCIDefineByPos " + stmt + " " + err + " pos=" + std::to_string(c + 1) +
                      " value_sz=8 dty=95 ind=set rlen=null rcode=set mode=0 = 0");
  if (entry.kind == statement_kind::select_into && !s.finds_no_row)
    calls.push_back("OCIStmtFetch2 " + stmt + " " + err +
                    " nrows=1 orientation=2 offset=0 mode=0 = 100");
  if (entry.kind == statement_kind::insert || entry.kind == statement_kind::delete_rows)
    calls.push_back("OCIAttrGet " + stmt + " type=4 attr=457 " + err +
                    " value=" + (entry.kind == statement_kind::insert ? "1" : "0") + " = 0");
  return calls;
}

// The handles are numbered in the order the texts are first prepared, once per session; each
// session's first two are what it asks right after its logon.
void expect_statements(const std::vector<std::string>& log,
                       const std::vector<std::pair<statement, std::string_view>>& expected) {
  std::vector<std::vector<std::string>> seen = statement_calls(log);
  ASSERT_EQ(seen.size(), expected.size());
  std::map<std::pair<std::string, std::string>, int> handles;
  std::set<std::string> sessions;
  int next = 1;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& [s, session] = expected[i];
    SCOPED_TRACE("statement " + std::string(s.entry->name));
    if (sessions.insert(std::string(session)).second) next += 2;
    auto key = std::make_pair(shape_sql(s.entry->sql).text, std::string(session));
    bool first_run = !handles.contains(key);
    if (first_run) handles[key] = next++;
    // The bind and define handles of the piecewise calls are the client's to number.
    std::vector<std::string> calls = seen[i];
    for (std::string& line : calls) {
      if (!line.starts_with("OCIBindDynamic ") && !line.starts_with("OCIDefineDynamic ")) continue;
      const std::size_t name = line.find(' ') + 1;
      std::string normal(line, 0, name);
      normal.push_back('*');
      normal.append(line, line.find(' ', name), std::string::npos);
      line = std::move(normal);
    }
    EXPECT_EQ(calls, calls_of(s, handles[key], session, first_run));
  }
  // Every prepared statement is released, each once, before its session ends.
  std::size_t releases = 0;
  for (const std::string& line : log) releases += line.starts_with("OCIStmtRelease ") ? 1 : 0;
  EXPECT_EQ(releases, handles.size() + 2 * sessions.size());
}

// Every handle is freed, the environment last.
void expect_all_freed(const std::vector<std::string>& log) {
  // Reading the last line of an empty log would be undefined.
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "OCIHandleFree env1 type=1 others_live=0 = 0");
  for (const std::string& line : log) EXPECT_FALSE(line.starts_with("unfreed")) << line;
}

// Shared by both dumps, which use one session. The entries give call and handles without modes or
// results, and their order matters.
const std::vector<std::string> source_session_ends{
    "OCITransCommit svc1 err1",    // statement 18
    "OCITransRollback svc1 err1",  // the session's end undoes nothing more
    "OCISessionEnd svc1 err1 ses1", "OCIServerDetach srv1 err1"};

const std::string content_type = "application/vnd.oracle-disco.wb";

TEST(OracleStatements, VersionThreeDump) {
  standin_client client("when select DOC_LENGTH ,'application\nrow\nint 4000\ntext " +
                        content_type +
                        "\nwhen from DIS_DOCS_ where (UPPER(DOCUMENT_NAME)\nrow\nbytes 4000\n");
  process_result r =
      client.run({"fromuser=scott/tiger@orcl", "touser=eul4/secret@target", "workbook=Sales",
                  "toschema=SCOTT", "file=" + utf8(client / "wb"), "action=dump", "-v3"});
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<std::string> log = client.calls();
  expect_statements(log, {{{&eulcp::statements::v3_document_size.untyped,
                            {charz_in("Sales"), name_in("scott")},
                            {int_out, {402, dty_vcs}}},
                           "1"},
                          {{&eulcp::statements::v3_document_content.untyped,
                            {charz_in("Sales"), name_in("scott")},
                            {document_out}},
                           "1"}});
  EXPECT_EQ(read_file(client / "wb"), every_byte_value(4000));
  EXPECT_EQ(
      calls_named(log, {"OCITransCommit", "OCITransRollback", "OCISessionEnd", "OCIServerDetach"}),
      source_session_ends);
  expect_all_freed(log);
}

TEST(OracleStatements, VersionFourDump) {
  standin_client client(
      "when upper(EU_USERNAME)\nrow\nint 7\n"
      "when select DOC_LENGTH ,DOC_CONTENT_TYPE\nrow\nint 3000\ntext " +
      content_type + "\nint 10\nwhen select DOC_DOCUMENT\nrow\nbytes 3000\n");
  process_result r = client.run({"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
                                 "file=" + utf8(client / "wb"), "action=dump"});
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<std::string> log = client.calls();
  // The owner once, the workbook once by its name, its document by the id found.
  statement owner{&eulcp::statements::v4_owner_for_size.untyped, {name_in("scott")}, {int_out}};
  expect_statements(
      log, {{owner, "1"},
            {{&eulcp::statements::v4_document_size.untyped,
              {charz_in("Sales"), int_in(7), charz_in("Sales")},
              {int_out, {402, dty_vcs}, int_out}},
             "1"},
            {{&eulcp::statements::v4_set_document.untyped, {int_in(10)}, {document_out}}, "1"}});
  EXPECT_EQ(read_file(client / "wb"), every_byte_value(3000));
  EXPECT_EQ(
      calls_named(log, {"OCITransCommit", "OCITransRollback", "OCISessionEnd", "OCIServerDetach"}),
      source_session_ends);
  expect_all_freed(log);
}

// The source row and the id come from the source session; the owner, the insert and both
// commits go to the target session, which ends first.
TEST(OracleStatements, VersionThreeLoadIntoAnotherDatabase) {
  standin_client client("when select DOCUMENT_NAME\nrow\ntext Sales\nint 4000\nint 2\ntext " +
                        content_type +
                        "\ntext MOD\ntext MOD\nint 0\n"
                        "when EUL_ID_SEQ\nrow\nint 444\n"
                        "when EUL4_ID_SEQ\nrow\nint 555\n"
                        "when UPPER(EU_USERNAME)\nrow\nint 88\n");
  std::string document = every_byte_value(5000);
  write_file(client / "wb", document);
  process_result r =
      client.run({"fromuser=scott/tiger@orcl", "touser=eul4/secret@target", "workbook=Sales",
                  "toschema=SCOTT", "file=" + utf8(client / "wb"), "action=load", "-v3"});
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<std::string> log = client.calls();
  expect_statements(
      log, {{{&eulcp::statements::v3_workbook_row.untyped,
              {charz_in("Sales"), name_in("scott")},
              {name_out, length_text_out, int_out, name_out, name_out, name_out, int_out}},
             "1"},
            // The id from the target's own sequence, right after its connect.
            {{&eulcp::statements::v4_new_id.untyped, {}, {int_out}}, "2"},
            {{&eulcp::statements::target_owner.untyped, {charz_in("SCOTT")}, {int_out}}, "2"},
            {{&eulcp::statements::insert_document.untyped,
              {int_in(555), name_in("Sales_NEW"), int_in(555), int_in(5000), int_in(2),
               name_in(content_type), name_in("MOD"), name_in("MOD"), int_in(0), int_in(88),
               int_in(0), document_in(document)},
              {}},
             "2"}});
  EXPECT_EQ(calls_named(log, {"OCIServerAttach", "OCISessionBegin", "OCITransCommit",
                              "OCITransRollback", "OCISessionEnd", "OCIServerDetach"}),
            (std::vector<std::string>{"OCIServerAttach srv1 err1", "OCISessionBegin svc1 err1 ses1",
                                      "OCIServerAttach srv2 err2", "OCISessionBegin svc2 err2 ses2",
                                      "OCITransCommit svc2 err2",  // statement 16
                                      "OCITransCommit svc2 err2",  // statement 18
                                      "OCITransRollback svc2 err2", "OCISessionEnd svc2 err2 ses2",
                                      "OCIServerDetach srv2 err2",
                                      // the source session has nothing to commit
                                      "OCITransRollback svc1 err1", "OCISessionEnd svc1 err1 ses1",
                                      "OCIServerDetach srv1 err1"}));
  expect_all_freed(log);
}

TEST(OracleStatements, VersionFourLoadReplacingInTheSameDatabase) {
  standin_client client(
      "when select DOC_ID\nrow\nint 41\ntext Sales\ntext SALES_KEY\nint 4000\n"
      "int 3\ntext " +
      content_type +
      "\nint 1\ntext ANNA\ntext BERT\nint 9\n"
      "when EUL4_ID_SEQ\nrow\nint 1234\n"
      "when UPPER(EU_USERNAME)\nrow\nint 77\n");
  std::string document = every_byte_value(5000);
  write_file(client / "wb", document);
  process_result r = client.run({"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
                                 "file=" + utf8(client / "wb"), "action=load", "-replace"});
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<std::string> log = client.calls();
  expect_statements(
      log, {{{&eulcp::statements::v4_workbook_row.untyped,
              {charz_in("Sales")},
              {int_out, name_out, name_out, length_text_out, int_out, name_out, int_out, name_out,
               name_out, int_out}},
             "1"},
            {{&eulcp::statements::v4_new_id.untyped, {}, {int_out}}, "1"},
            {{&eulcp::statements::target_owner.untyped, {charz_in("SCOTT")}, {int_out}}, "1"},
            {{&eulcp::statements::delete_access_privs.untyped, {name_in("Sales")}, {}}, "1"},
            {{&eulcp::statements::replaced_shares_left.untyped,
              {name_in("Sales"), int_in(1234)},
              {int_out},
              true},
             "1"},
            {{&eulcp::statements::delete_documents.untyped, {name_in("Sales")}, {}}, "1"},
            {{&eulcp::statements::replaced_documents_left.untyped,
              {name_in("Sales"), int_in(1234)},
              {int_out},
              true},
             "1"},
            // :b0 stands twice and is bound once: its third place takes the id again,
            // not DOC_DEVELOPER_KEY
            {{&eulcp::statements::insert_document.untyped,
              {int_in(1234), name_in("Sales"), int_in(1234), int_in(5000), int_in(3),
               name_in(content_type), name_in("ANNA"), name_in("BERT"), int_in(9), int_in(77),
               int_in(1), document_in(document)},
              {}},
             "1"}});
  EXPECT_EQ(
      calls_named(log, {"OCITransCommit", "OCITransRollback", "OCISessionEnd", "OCIServerDetach"}),
      (std::vector<std::string>{"OCITransCommit svc1 err1",  // statement 16
                                "OCITransCommit svc1 err1",  // statement 18
                                "OCITransRollback svc1 err1", "OCISessionEnd svc1 err1 ses1",
                                "OCIServerDetach srv1 err1"}));
  expect_all_freed(log);
}

// A document of 30,000,000 bytes goes both ways in pieces, each of which the stand-in checks
// (its piece code, length and indicator): out through a define that has no storage of its own,
// in through a bind that has none either, the LONG RAW bound last. The run holds no copy of it:
// its peak memory is the stand-in's own copy of the script's document and a few pieces.
TEST(OracleStatements, ADocumentGoesBothWaysInPieces) {
  constexpr std::size_t bytes = 30'000'000;
  const std::string document = every_byte_value(bytes);
  standin_client client(
      "when upper(EU_USERNAME)\nrow\nint 7\n"
      "when select DOC_LENGTH ,DOC_CONTENT_TYPE\nrow\nint 5\ntext t\nint 10\n"
      "when select DOC_DOCUMENT\nrow\nbytes 30000000\n" +
      std::string("when select DOC_ID\nrow\nint 41\ntext Sales\ntext K\nint 4\nint 3\ntext t\n"
                  "int 1\ntext A\ntext B\nint 9\nwhen EUL4_ID_SEQ\nrow\nint 1234\n"
                  "when UPPER(EU_USERNAME)\nrow\nint 77\n"));
  process_result r = client.run({"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
                                 "file=" + utf8(client / "wb"), "action=both"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(read_file(client / "wb") == document);
  std::vector<std::string> document_calls;
  for (const std::string& line : client.calls())
    if (line.find("dty=24") != std::string::npos || line.starts_with("  bind 12 "))
      document_calls.push_back(line);
  EXPECT_EQ(document_calls,
            (std::vector<std::string>{
                "OCIDefineByPos stmt5 err1 pos=1 value_sz=2147483647 dty=24 ind=null rlen=null "
                "rcode=null mode=2 = 0",
                "OCIBindByName stmt9 err1 name=:b11 value_sz=2147483647 dty=24 ind=null alen=null "
                "rcode=null maxarr_len=0 curele=null mode=2 = 0",
                "  bind 12 " + document_in(document).value}));
#if !defined(__SANITIZE_ADDRESS__)
  if (r.peak_kib >= 0) {
    EXPECT_LT(r.peak_kib, static_cast<std::int64_t>(bytes / 1024) + 32 * 1024);
  }
#endif
}

}  // namespace
}  // namespace eulcp::testing
