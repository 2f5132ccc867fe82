// The Oracle engine in this process, against the stand-in client: what a SELECT leaves in its
// host variables on every answer the client can give.
#include "oracle/oracle_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "db/sql_shape.h"
#include "oracle_standin.h"
#include "platform/platform.h"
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
  std::int32_t number = 111;
  varchar<10> text;
  document_block block;
  std::int32_t key = 5;

  outputs() {
    text.assign("old");
    block.allocate(12);
    std::memcpy(block.bytes(), "prev", 4);
    block.set_length_word(4);
  }
  std::vector<host_variable> variables() {
    return {{direction::out, host_type::integer, 0, &number},
            {direction::out, host_type::varchar, 10, &text},
            {direction::out, host_type::long_varraw, block.room(), block.address()},
            {direction::in, host_type::integer, 0, &key}};
  }
  void expect_untouched() const {
    EXPECT_EQ(number, 111);
    EXPECT_EQ(text.view(), "old");
    EXPECT_EQ(block.length_word(), 4);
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
  ASSERT_EQ(out.block.length_word(), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.block.bytes()), 3),
            std::string("\x00\xff\x10", 3));
}

TEST_F(OracleEngine, NullReadsAsZeroAndEmpty) {
  session& s = open("when from T\nrow\nnull\nnull\nnull\n");
  outputs out;
  std::vector<host_variable> vars = out.variables();
  EXPECT_EQ(s.select_into(shape_sql(three_outputs), vars).code, 0);
  EXPECT_EQ(out.number, 0);
  EXPECT_EQ(out.text.view(), "");
  EXPECT_EQ(out.block.length_word(), 0);
}

TEST_F(OracleEngine, ValueThatFitsExactlyIsNotTruncated) {
  session& s = open("when from T\nrow\nint 1\ntext 0123456789\nbytes 12\n");
  outputs out;
  std::vector<host_variable> vars = out.variables();
  EXPECT_EQ(s.select_into(shape_sql(three_outputs), vars).code, 0);
  EXPECT_EQ(out.text.view(), "0123456789");
  EXPECT_EQ(out.block.length_word(), 12);
}

// Every way a row can fail leaves the outputs as the earlier statement left them.
struct failed_row_case {
  const char* name;
  const char* script;
  std::int32_t code;
  std::string_view message;
};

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

TEST_F(OracleEngine, DocumentLongerThanItsCapacityIsNotSent) {
  session& s = open("");
  document_block block;
  block.allocate(4);
  block.set_length_word(9);  // more than the block holds
  std::vector<host_variable> vars = {
      {direction::in, host_type::long_varraw, block.room(), block.address()}};
  db_status status = s.execute(shape_sql("insert into T (D) values (:b0)"), vars);
  EXPECT_EQ(status.code, -1460);
  EXPECT_EQ(calls().find("OCIStmtExecute"), std::string::npos) << calls();
}

}  // namespace
}  // namespace eulcp
