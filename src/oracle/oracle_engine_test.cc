// The Oracle engine in this process, against the stand-in client: what a SELECT leaves in its
// host variables on every answer the client can give.
#include "oracle/oracle_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "db/sql_shape.h"
#include "document_strings.h"
#include "oracle_standin.h"
#include "platform/libraries.h"
#include "test_support.h"

namespace eulcp {
namespace {

using testing::read_file;
using testing::scratch_dir;
using testing::write_file;

// The stand-in under the name the program looks for first.
std::string standin_library() {
  return testing::utf8(testing::standin_library_dir() /
                       testing::utf8_path(platform::client_library_names().front()));
}

// Points the stand-in at a new log and script.
void restart_standin(const scratch_dir& dir) {
  testing::set_environment("OCI_STANDIN_LOG", testing::utf8(dir / "calls.log"));
  testing::set_environment("OCI_STANDIN_SCRIPT", testing::utf8(dir / "script"));
  std::string problem;
  void* library = platform::load_library(standin_library(), problem);
  ASSERT_NE(library, nullptr) << problem;
  auto restart =
      reinterpret_cast<void (*)()>(platform::library_symbol(library, "oci_standin_restart"));
  ASSERT_NE(restart, nullptr);
  restart();
}

constexpr std::string_view three_outputs = "select N, T, D into :b0,:b1,:b2  from T where K=:b3";

// The outputs of three_outputs with the values an earlier statement left in them.
struct outputs {
  std::int64_t number = 111;
  varchar<10> text;
  std::string document;
  document_output block = testing::output_into(document, 12);
  std::int64_t key = 5;

  outputs() {
    text.assign("old");
    block.length = 4;
  }
  std::vector<host_variable> variables() {
    return {{direction::out, host_type::integer, 0, &number},
            {direction::out, host_type::varchar, 10, &text},
            {direction::out, host_type::long_varraw, 0, &block},
            {direction::in, host_type::integer, 0, &key}};
  }
  void expect_untouched() const {
    EXPECT_EQ(number, 111);
    EXPECT_EQ(text.view(), "old");
    EXPECT_EQ(block.length, 4);
    EXPECT_EQ(document, "");
  }
};

class OracleEngine : public ::testing::Test {
 protected:
  // Logs on with `script` as the client's answers.
  session& open(std::string_view script) {
    write_file(dir_ / "script", script);
    restart_standin(dir_);
    engine_ = std::make_unique<oracle_engine>(std::vector<std::string>{standin_library()});
    db_status status;
    session_ = engine_->connect(split_connect_text("scott/tiger@orcl"), status);
    EXPECT_FALSE(status.failed()) << status.message;
    return *session_;
  }
  std::string calls() const { return read_file(dir_ / "calls.log"); }

  void TearDown() override {
    session_.reset();
    engine_.reset();
    restart_standin(dir_);  // the stand-in reports handles left over
    EXPECT_EQ(calls().find("unfreed"), std::string::npos) << calls();
  }

  scratch_dir dir_;
  std::unique_ptr<oracle_engine> engine_;
  std::unique_ptr<session> session_;
};

TEST_F(OracleEngine, OneRowFillsEveryOutput) {
  session& s = open("when from T\nrow\nint 42\ntext abc\nhex 00ff10\n");
  outputs out;
  std::vector<host_variable> vars = out.variables();
  db_status status = s.select_into(shape_sql(three_outputs), vars);
  EXPECT_EQ(status.code, 0) << status.message;
  EXPECT_EQ(out.number, 42);
  EXPECT_EQ(out.text.view(), "abc");
  ASSERT_EQ(out.block.length, 3);
  EXPECT_EQ(out.document, std::string("\x00\xff\x10", 3));
}

TEST_F(OracleEngine, NullReadsAsZeroAndEmpty) {
  session& s = open("when from T\nrow\nnull\nnull\nnull\n");
  outputs out;
  std::vector<host_variable> vars = out.variables();
  EXPECT_EQ(s.select_into(shape_sql(three_outputs), vars).code, 0);
  EXPECT_EQ(out.number, 0);
  EXPECT_EQ(out.text.view(), "");
  EXPECT_EQ(out.block.length, 0);
}

TEST_F(OracleEngine, ValueThatFitsExactlyIsNotTruncated) {
  session& s = open("when from T\nrow\nint 1\ntext 0123456789\nbytes 12\n");
  outputs out;
  std::vector<host_variable> vars = out.variables();
  EXPECT_EQ(s.select_into(shape_sql(three_outputs), vars).code, 0);
  EXPECT_EQ(out.text.view(), "0123456789");
  EXPECT_EQ(out.block.length, 12);
}

// Every way a row can fail leaves the outputs as the earlier statement left them.
struct failed_row_case {
  const char* name;
  const char* script;
  std::int32_t code;
  std::string_view message;
};

constexpr std::string_view no_record = "Oracle client call failed with code -1 and no error record";

const failed_row_case failed_rows[] = {
    {"no row", "when from T\n", 1403, "ORA-01403: no data found"},
    {"two rows", "when from T\nrow\nint 1\ntext a\nbytes 1\nrow\nint 2\ntext b\nbytes 2\n",
     ora_too_many_rows_code, ora_too_many_rows},
    {"text too long", "when from T\nrow\nint 1\ntext 0123456789X\nbytes 1\n", ora_truncated_code,
     ora_truncated},
    {"document too long", "when from T\nrow\nint 1\ntext a\nbytes 13\n", ora_truncated_code,
     ora_truncated},
    {"statement fails", "when from T\nerror 942 ORA-00942: table or view does not exist\n", -942,
     "ORA-00942: table or view does not exist"},
    {"second fetch fails",
     "when from T\nrow\nint 1\ntext a\nbytes 1\nerror 3113 ORA-03113: end-of-file on "
     "communication channel\n",
     -3113, "ORA-03113: end-of-file on communication channel"},
    // A failure the client tells nothing about, or only blanks, is told by its return code.
    {"no error record", "when from T\nerror 0 ORA-00000: never read\n", -20002, no_record},
    {"an empty error record", "when from T\nerror 904\n", -20002, no_record},
    {"an error record of blanks", "when from T\nerror 904 \\t \\nHelp: more\n", -20002, no_record},
};

TEST_F(OracleEngine, FailedRowLeavesOutputsAsTheyWere) {
  for (const failed_row_case& c : failed_rows) {
    SCOPED_TRACE(c.name);
    session& s = open(c.script);
    outputs out;
    std::vector<host_variable> vars = out.variables();
    db_status status = s.select_into(shape_sql(three_outputs), vars);
    EXPECT_EQ(status.code, c.code);
    EXPECT_EQ(status.message, c.message);
    out.expect_untouched();
    TearDown();
  }
}

TEST_F(OracleEngine, ErrorTextIsItsFirstLineWithoutTrailingBlanks) {
  session& s =
      open("when from T\nerror 904 ORA-00904: \"X\": invalid identifier  \\t\\nHelp: more\n");
  outputs out;
  std::vector<host_variable> vars = out.variables();
  db_status status = s.select_into(shape_sql(three_outputs), vars);
  EXPECT_EQ(status.code, -904);
  EXPECT_EQ(status.message, "ORA-00904: \"X\": invalid identifier");
}

// A failure's error record is read once, from the error handle of the call that failed.
TEST_F(OracleEngine, AFailedCallsRecordIsReadOnceFromItsErrorHandle) {
  session& s = open("when from T\nerror 942 ORA-00942: table or view does not exist\n");
  outputs out;
  std::vector<host_variable> vars = out.variables();
  EXPECT_EQ(s.select_into(shape_sql(three_outputs), vars).code, -942);
  std::string log = calls();
  std::size_t execute = log.find("OCIStmtExecute svc1 stmt1 err1 ");
  std::size_t record = log.find("OCIErrorGet err1 record=1 ");
  ASSERT_NE(execute, std::string::npos) << log;
  EXPECT_GT(record, execute) << log;
  EXPECT_EQ(log.find("OCIErrorGet", record + 1), std::string::npos) << log;
}

// The check for a second row fetches it away from the caller's output, which never sees either.
TEST_F(OracleEngine, ASecondRowNeverReachesTheCallersDocument) {
  session& s =
      open("when from T\nrow\nint 1\ntext a\nhex 414243\nrow\nint 2\ntext b\nhex 58595a\n");
  outputs out;
  std::vector<host_variable> vars = out.variables();
  EXPECT_EQ(s.select_into(shape_sql(three_outputs), vars).code, ora_too_many_rows_code);
  out.expect_untouched();
}

// The rows a change made: the 8-byte count, or the 4-byte one from a client without it.
TEST_F(OracleEngine, AChangeTellsTheRowsItMade) {
  for (const char* script : {"when update T\ncount 3\n",
                             "when update T\ncount 3\nwhen attr 457\nerror 24315 ORA-24315: "
                             "illegal attribute type\n"}) {
    SCOPED_TRACE(script);
    session& s = open(script);
    std::int64_t key = 5;
    std::vector<host_variable> vars = {{direction::in, host_type::integer, 0, &key}};
    db_status status = s.execute(shape_sql("update T set N=1 where K=:b0"), vars);
    EXPECT_EQ(status.code, 0) << status.message;
    EXPECT_EQ(status.rows, 3u);
    TearDown();
  }
}

// What the stand-in refuses, as the strictest client does.
TEST_F(OracleEngine, TheStandInRefusesWhatAStrictClientRefuses) {
  open("");
  std::string problem;
  void* library = platform::load_library(standin_library(), problem);
  ASSERT_NE(library, nullptr) << problem;
  auto symbol = [&](const char* name) { return platform::library_symbol(library, name); };
  using env_create = int (*)(void**, unsigned, void*, void*, void*, void*, std::size_t, void**,
                             std::uint16_t, std::uint16_t);
  using alloc = int (*)(const void*, void**, unsigned, std::size_t, void**);
  using brk = int (*)(void*, void*);
  using prepare = int (*)(void*, void**, void*, const unsigned char*, unsigned,
                          const unsigned char*, unsigned, unsigned, unsigned);
  using by_pos = int (*)(void*, void**, void*, unsigned, void*, std::int32_t, std::uint16_t, void*,
                         std::uint16_t*, std::uint16_t*, unsigned, unsigned*, unsigned);
  using release = int (*)(void*, void*, const unsigned char*, unsigned, unsigned);
  using handle_free = int (*)(void*, unsigned);
  auto create = reinterpret_cast<env_create>(symbol("OCIEnvNlsCreate"));
  auto allocate = reinterpret_cast<alloc>(symbol("OCIHandleAlloc"));
  auto break_call = reinterpret_cast<brk>(symbol("OCIBreak"));
  auto reset = reinterpret_cast<brk>(symbol("OCIReset"));
  auto prepare2 = reinterpret_cast<prepare>(symbol("OCIStmtPrepare2"));
  auto bind_by_pos = reinterpret_cast<by_pos>(symbol("OCIBindByPos"));
  auto stmt_release = reinterpret_cast<release>(symbol("OCIStmtRelease"));
  auto free_handle = reinterpret_cast<handle_free>(symbol("OCIHandleFree"));

  // A break on an environment not created threaded.
  void* env = nullptr;
  void* err = nullptr;
  void* svc = nullptr;
  ASSERT_EQ(create(&env, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 873, 873), 0);
  ASSERT_EQ(allocate(env, &err, 2, 0, nullptr), 0);
  ASSERT_EQ(allocate(env, &svc, 3, 0, nullptr), 0);
  EXPECT_EQ(break_call(svc, err), -1);
  // A reset of a blocking session.
  EXPECT_EQ(reset(svc, err), -1);
  // A text whose names repeat, bound by position.
  void* stmt = nullptr;
  const std::string sql = "insert into T values (:b0,:b1,:b0)";
  ASSERT_EQ(prepare2(svc, &stmt, err, reinterpret_cast<const unsigned char*>(sql.data()),
                     static_cast<unsigned>(sql.size()), nullptr, 0, 1, 0),
            0);
  std::int32_t value = 1;
  void* bind = nullptr;
  EXPECT_EQ(
      bind_by_pos(stmt, &bind, err, 1, &value, 4, 3, nullptr, nullptr, nullptr, 0, nullptr, 0), -1);
  stmt_release(stmt, err, nullptr, 0, 0);

  // A change inside a read-only transaction, on a session logged on by hand.
  using attach = int (*)(void*, void*, const unsigned char*, std::int32_t, unsigned);
  using attr_set = int (*)(void*, unsigned, void*, unsigned, unsigned, void*);
  using begin = int (*)(void*, void*, void*, unsigned, unsigned);
  using execute = int (*)(void*, void*, void*, unsigned, unsigned, const void*, void*, unsigned);
  using end = int (*)(void*, void*, void*, unsigned);
  using detach = int (*)(void*, void*, unsigned);
  using error_get =
      int (*)(void*, unsigned, unsigned char*, std::int32_t*, unsigned char*, unsigned, unsigned);
  void* srv = nullptr;
  void* ses = nullptr;
  ASSERT_EQ(allocate(env, &srv, 8, 0, nullptr), 0);
  ASSERT_EQ(allocate(env, &ses, 9, 0, nullptr), 0);
  ASSERT_EQ(reinterpret_cast<attach>(symbol("OCIServerAttach"))(srv, err, nullptr, 0, 0), 0);
  auto set = reinterpret_cast<attr_set>(symbol("OCIAttrSet"));
  char user[] = "scott";
  char password[] = "tiger";
  ASSERT_EQ(set(svc, 3, srv, 0, 6, err), 0);
  ASSERT_EQ(set(ses, 9, user, 5, 22, err), 0);
  ASSERT_EQ(set(ses, 9, password, 5, 23, err), 0);
  ASSERT_EQ(set(svc, 3, ses, 0, 7, err), 0);
  ASSERT_EQ(reinterpret_cast<begin>(symbol("OCISessionBegin"))(svc, err, ses, 1, 0), 0);
  auto run = reinterpret_cast<execute>(symbol("OCIStmtExecute"));
  for (const std::string text : {"SET TRANSACTION READ ONLY", "delete from T"}) {
    ASSERT_EQ(prepare2(svc, &stmt, err, reinterpret_cast<const unsigned char*>(text.data()),
                       static_cast<unsigned>(text.size()), nullptr, 0, 1, 0),
              0);
    EXPECT_EQ(run(svc, stmt, err, 1, 0, nullptr, nullptr, 0), text == "delete from T" ? -1 : 0)
        << text;
    stmt_release(stmt, err, nullptr, 0, 0);
  }
  std::int32_t code = 0;
  unsigned char text[200] = {};
  reinterpret_cast<error_get>(symbol("OCIErrorGet"))(err, 1, nullptr, &code, text, sizeof text, 2);
  EXPECT_EQ(code, 1456) << text;
  reinterpret_cast<end>(symbol("OCISessionEnd"))(svc, err, ses, 0);
  reinterpret_cast<detach>(symbol("OCIServerDetach"))(srv, err, 0);
  free_handle(ses, 9);
  free_handle(srv, 8);
  free_handle(svc, 3);
  free_handle(err, 2);
  free_handle(env, 1);
  std::string log = calls();
  EXPECT_NE(log.find("OCIBreak svc2 err2 refused: the environment is not threaded"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("OCIReset svc2 err2 refused: the session blocks"), std::string::npos);
  // stmt1 and stmt2 are what the engine's session asked right after its logon.
  EXPECT_NE(log.find("OCIBindByPos stmt3 err2 pos=1 value_sz=4 dty=3 ind=null alen=null "
                     "rcode=null maxarr_len=0 curele=null mode=0 = -1"),
            std::string::npos);
}

// A change ends the session's reading first: the read-only transaction takes none.
TEST_F(OracleEngine, AChangeEndsTheReadingFirst) {
  session& s = open("");
  ASSERT_EQ(s.begin_reading().code, 0);
  std::int64_t key = 1;
  std::vector<host_variable> vars = {{direction::in, host_type::integer, 0, &key}};
  EXPECT_EQ(s.execute(shape_sql("delete from U where K=:b0"), vars).code, 0);
  std::string log = calls();
  std::size_t set = log.find("sql=\"SET TRANSACTION READ ONLY\"");
  std::size_t ended = log.find("OCITransRollback", set);
  std::size_t change = log.find("sql=\"delete from U");
  ASSERT_NE(set, std::string::npos) << log;
  EXPECT_LT(ended, change) << log;
}

// While a call waits, the session's handles are the waiting thread's: another thread may only
// break it, with an error handle of its own.
TEST_F(OracleEngine, AnotherThreadMayOnlyBreakTheCallInProgress) {
  session& s = open("when from T\nblock\n");
  db_status blocked;
  std::thread waiting([&] {
    outputs out;
    std::vector<host_variable> vars = out.variables();
    blocked = s.select_into(shape_sql(three_outputs), vars);
  });
  for (int i = 0; i < 1000 && calls().find(" blocks") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::int64_t key = 1;
  std::vector<host_variable> vars = {{direction::in, host_type::integer, 0, &key}};
  db_status meanwhile = s.execute(shape_sql("delete from U where K=:b0"), vars);
  s.interrupt();
  waiting.join();
  EXPECT_EQ(meanwhile.message, "stand-in: a call is in progress on this session in another thread");
  EXPECT_EQ(blocked.code, ora_cancelled_code);
  std::string log = calls();
  EXPECT_NE(log.find("OCIBreak svc1 err2 = 0"), std::string::npos) << log;
}

TEST_F(OracleEngine, DocumentLongerThanALongRawIsNotSent) {
  session& s = open("");
  document_input block{longest_document + 1, [](std::span<unsigned char>) { return true; }};
  std::vector<host_variable> vars = {{direction::in, host_type::long_varraw, 0, &block}};
  db_status status = s.execute(shape_sql("insert into T (D) values (:b0)"), vars);
  EXPECT_EQ(status.code, -1460);
  std::string log = calls();
  EXPECT_EQ(log.find("OCIStmtExecute", log.find("sql=\"insert into T")), std::string::npos) << log;
}

}  // namespace
}  // namespace eulcp
