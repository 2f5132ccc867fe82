// action=both: the dump, then the load of what it wrote; and no password in any output.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

constexpr std::string_view loading = "\nLoading Worksheet\n\n";

std::vector<std::string> both_args(eul_version mode, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                "touser=" + sqlite_connect_text("blake", "pw", "dst.db"),
                                "workbook=Sales",
                                "toschema=blake",
                                "file=wb",
                                "action=both"};
  if (mode == eul_version::v3) args.emplace_back("-v3");
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// SCOTT's Sales in the source; the target already has BLAKE's Sales with an access privilege.
void add_workbooks(eul_pair& euls, eul_version source, const std::string& document) {
  if (source == eul_version::v3) {
    euls.source().add_v3_document("Sales", "SCOTT", document);
    euls.source().add_v3_document("Empty", "SCOTT", "");
  } else {
    euls.source().add_user(1, "SCOTT");
    euls.source().add_v4_document(10, "Sales", 1, document);
    euls.source().add_v4_document(11, "Empty", 1, "");
  }
  euls.target().add_user(7, "BLAKE");
  // Its sequence is not the source's: the copy's id must come from it.
  euls.target().exec("update EUL_SEQUENCES set NEXT_VALUE = 7000");
  euls.target().add_v4_document(20, "Sales", 7, "blake sales");
  euls.target().run("insert into EUL4_ACCESS_PRIVS (AP_ID, GD_DOC_ID) values (100, 20)", {});
}

struct copy_case {
  const char* name;
  eul_version source;
  bool replace;
  std::vector<std::vector<std::string>> documents;  // the target's, after the copy
  const char* new_id;
};
void PrintTo(const copy_case& c, std::ostream* os) {
  *os << c.name;
}

class BothCopy : public ::testing::TestWithParam<copy_case> {};

TEST_P(BothCopy, CopiesTheWorkbookAcross) {
  const copy_case& c = GetParam();
  eul_pair euls(c.source);
  std::string document = every_byte_value(4097);
  add_workbooks(euls, c.source, document);

  process_result r = euls.run(both_args(
      c.source, c.replace ? std::vector<std::string>{"-replace"} : std::vector<std::string>{}));

  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading),
            "Inserting discoverer worksheet of 4097 bytes\n"
            "\nConnected to EUL for UPLOAD as user: blake\n\n");
  EXPECT_TRUE(read_file(euls / "wb") == document);
  EXPECT_EQ(euls.target().rows("select DOC_ID, DOC_NAME from EUL4_DOCUMENTS order by DOC_ID"),
            c.documents);
  EXPECT_TRUE(euls.target().blob(std::string("select DOC_DOCUMENT from EUL4_DOCUMENTS where "
                                             "DOC_ID = ") +
                                 c.new_id) == document);
  EXPECT_EQ(euls.target().scalar("select count(*) from EUL4_ACCESS_PRIVS"), c.replace ? "0" : "1");
  EXPECT_EQ(euls.target().scalar("select NEXT_VALUE from EUL_SEQUENCES"), "7001");
  EXPECT_EQ(euls.source().scalar("select NEXT_VALUE from EUL_SEQUENCES"),
            c.source == eul_version::v3 ? "500" : "1000");
}

INSTANTIATE_TEST_SUITE_P(Cases, BothCopy,
                         ::testing::Values(copy_case{"Version3ToVersion4",
                                                     eul_version::v3,
                                                     false,
                                                     {{"20", "Sales"}, {"7000", "Sales_NEW"}},
                                                     "7000"},
                                           copy_case{"Version4ToVersion4",
                                                     eul_version::v4,
                                                     false,
                                                     {{"20", "Sales"}, {"7000", "Sales_NEW"}},
                                                     "7000"},
                                           copy_case{"Version4ReplacingInTheTarget",
                                                     eul_version::v4,
                                                     true,
                                                     {{"7000", "Sales"}},
                                                     "7000"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct failed_dump_case {
  const char* name;
  eul_version source;
  eul_version mode;
  const char* workbook;
  const char* tail;
};
void PrintTo(const failed_dump_case& c, std::ostream* os) {
  *os << c.name;
}

class BothAfterFailedDump : public ::testing::TestWithParam<failed_dump_case> {};

// A file left from an earlier run must not be loaded in place of the workbook not found.
TEST_P(BothAfterFailedDump, LoadsNothing) {
  const failed_dump_case& c = GetParam();
  eul_pair euls(c.source);
  add_workbooks(euls, c.source, "scott sales");
  write_file(euls / "wb", "a workbook from an earlier run");
  std::string source_before = euls.source().dump_all();
  std::string target_before = euls.target().dump_all();

  process_result r = euls.run(both_args(c.mode, {std::string("workbook=") + c.workbook}));

  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, loading), c.tail);
  EXPECT_EQ(read_file(euls / "wb"), "");
  EXPECT_EQ(euls.source().dump_all(), source_before);
  EXPECT_EQ(euls.target().dump_all(), target_before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BothAfterFailedDump,
    ::testing::Values(failed_dump_case{"NoSuchWorkbookVersion4", eul_version::v4, eul_version::v4,
                                       "Budget", "Workbook not found!\n"},
                      failed_dump_case{"NoSuchWorkbookVersion3", eul_version::v3, eul_version::v3,
                                       "Budget", "Workbook not found!\n"},
                      failed_dump_case{"NoDocumentVersion4", eul_version::v4, eul_version::v4,
                                       "Empty", "The workbook holds no document\n"},
                      failed_dump_case{"NoDocumentVersion3", eul_version::v3, eul_version::v3,
                                       "Empty", "The workbook holds no document\n"},
                      failed_dump_case{
                          "WrongVersion", eul_version::v3, eul_version::v4, "Sales",
                          "\nORACLE error detected:\nno such table: EUL4_EUL_USERS \n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Passwords, AppearInNoOutput) {
  eul_pair euls(eul_version::v4);
  add_workbooks(euls, eul_version::v4, "scott sales");
  const std::string from_password = "Fr0mSecret";
  const std::string to_password = "T0Secret";
  const std::string source = sqlite_connect_text("scott", from_password, "src.db");
  const std::string target = sqlite_connect_text("blake", to_password, "dst.db");
  struct run_case {
    const char* name;
    std::vector<std::string> connect;
    int status;
    bool source_connected;
  };
  const run_case runs[] = {
      {"Copied", {"fromuser=" + source, "touser=" + target}, 0, true},
      {"QuotedPassword",
       {"fromuser=scott/\"" + from_password + "@x\"@sqlite:src.db", "touser=" + target},
       0,
       true},
      {"TargetMissing",
       {"fromuser=" + source, "touser=" + sqlite_connect_text("blake", to_password, "gone.db")},
       1,
       true},
      {"SourceMissing",
       {"fromuser=" + sqlite_connect_text("scott", from_password, "gone.db"), "touser=" + target},
       1,
       false},
      {"OracleIdentifier",
       {"fromuser=scott/" + from_password + "@orcl", "touser=" + target},
       1,
       false},
  };
  for (const run_case& c : runs) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"workbook=Sales", "toschema=blake", "file=wb", "action=both"};
    args.insert(args.begin(), c.connect.begin(), c.connect.end());
    process_result r = euls.run(args);
    EXPECT_EQ(r.status, c.status) << r.out;
    for (const std::string& password : {from_password, to_password}) {
      EXPECT_EQ(r.out.find(password), std::string::npos) << r.out;
      EXPECT_EQ(r.err.find(password), std::string::npos) << r.err;
    }
    bool named =
        r.out.find("\nConnected to EUL for DOWNLOAD as user: scott\n") != std::string::npos;
    EXPECT_EQ(named, c.source_connected) << r.out;
  }
}

}  // namespace
}  // namespace eulcp::testing
