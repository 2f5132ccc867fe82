// The program run as a process: what a command line gets back, byte for byte, and the exit status.
#include <gtest/gtest.h>

#include <regex>

#include "test_support.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

const std::string password = "Sesame42";

std::string usage_for(const std::string& program) {
  return "\n" + program +
         " usage:\n"
         "fromuser=FROM_EUL_OWNER/password@connect_string\n"
         "[touser=TO_EUL_OWNER/password@connect_string]\n"
         "workbook=workbook_name\n"
         "[fromschema=FROM_WORKBOOK_OWNER]\n"
         "toschema=TO_WORKBOOK_OWNER\n"
         "file=filename\n"
         "action=dump/load/both\n"
         "[-help]\n"
         "[-replace]\n"
         "[-v3]\n"
         "\n";
}

const std::string long_help =
    "\nfromuser=FROM_EUL_OWNER   The owner of the EUL userid/password@connect_string\n"
    "                          the workbook is located in.\n\n"
    "touser=TO_EUL_OWNER       The owner of the EUL userid/password@connect_string\n"
    "                          the workbook is copied to (target database).\n\n"
    "workbook=workbook_name    The name of the workbook. Use double quotes if there\n"
    "                          is a space in the name.\n"
    "                          New name will be workbook_name_NEW.\n\n"
    "toschema=schema_name      The schema owner of the workbook target database.\n\n"
    "fromschema=schema_name      The schema owner of the workbook source database.\n\n"
    "ifile=file_name           The file name of the output file for dumping or\n"
    "                          loading a workbook.\n\n"
    "action=dump/load/both     Dump the workbook to ifile, load the workbook from\n"
    "                          ifile or do both at once.\n\n"
    "-help                     This help.\n"
    "-v3                       Copy wookbook from Version 3.x EUL must have TOUSER\n"
    "                          v4.x (use with caution).\n"
    "-replace                  Replace the workbook in the new schema \n"
    "                                      (use with caution).\n"
    // The first release's text byte for byte, then a line for each later action and option.
    "\n"
    "action=list               List the workbooks of the EUL of fromuser=.\n"
    "-all                      Dump, load or copy every workbook of the selection.\n"
    "fromschema=OWNER          With action=list or -all: only that owner's.\n"
    "-verify                   Read each copy back and compare it before the commit.\n"
    "-keepshares               With -replace: the copy takes the replaced shares.\n"
    "-copyshares               Give each copy its source workbook's shares, by name.\n"
    "-csv                      With action=list: the list as CSV on standard output.\n"
    "-version                  Print eulcp's version.\n"
    "The manual page tells the rest: man eulcp (on Windows, README.txt).\n";

// Two newlines, "v0.98 " and a notice, a contact line, one empty line.
const std::regex banner_shape("\n\nv0\\.98 [^\n]+\n[^\n]+\n\n");

std::string download(std::string_view user) {
  return "\nConnected to EUL for DOWNLOAD as user: " + std::string(user) + "\n\n";
}

// The banner at the head of `out`, checked for its shape; empty when there is none.
std::string banner_of(const std::string& out) {
  std::smatch m;
  if (!std::regex_search(out, m, banner_shape, std::regex_constants::match_continuous)) return {};
  return m.str(0);
}

process_result run_in(const fs::path& dir, const std::vector<std::string>& args) {
  process_result r = run_eulcp(args, {.environment = {}, .working_directory = dir});
  EXPECT_EQ(r.out.find(password), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find(password), std::string::npos) << r.err;
  return r;
}

std::vector<std::string> required(std::string fromuser) {
  return {"fromuser=" + fromuser, "workbook=Sales", "toschema=SCOTT", "file=out.wb", "action=dump"};
}

struct refused_case {
  const char* what;
  std::vector<std::string> args;
  std::string out;  // "usage" stands for the short usage headed by the program path
  int status;
};
void PrintTo(const refused_case& c, std::ostream* os) {
  *os << c.what;
}

class refused_command_lines : public ::testing::TestWithParam<refused_case> {};

TEST_P(refused_command_lines, AnswerWithoutTheBanner) {
  const refused_case& c = GetParam();
  scratch_dir dir;
  process_result r = run_in(dir.path(), c.args);
  EXPECT_EQ(r.out, c.out == "usage" ? usage_for(eulcp_path()) : c.out) << c.what;
  EXPECT_EQ(r.err, "") << c.what;
  EXPECT_EQ(r.status, c.status) << c.what;
  EXPECT_TRUE(fs::is_empty(dir.path())) << c.what << ": no file is made";
}

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::string connect = "scott/" + password + "@sqlite:none.db";

INSTANTIATE_TEST_SUITE_P(
    CliProcess, refused_command_lines,
    ::testing::Values(
        refused_case{"no arguments", {}, "usage", 2},
        refused_case{"a required option missing", {"fromuser=" + connect}, "usage", 2},
        refused_case{"an unknown argument before -help", plus({"ifile=x"}, {"-help"}), "usage", 2},
        refused_case{"-help", plus(required(connect), {"-help"}), long_help, 0},
        refused_case{"/? alone", {"/?"}, long_help, 0},
        refused_case{"-version", plus(required(connect), {"-version"}), "eulcp 0.98\n", 0},
        refused_case{"-v3 without touser=", plus(required(connect), {"-v3"}), long_help, 2},
        refused_case{"fromuser= over its capacity",
                     required("scott/" + password + "@sqlite:" + std::string(36, 'p')),
                     "Value of fromuser= is longer than 50 characters\n", 2},
        refused_case{"touser= over its capacity",
                     plus(required(connect), {"touser=" + std::string(51, 't')}),
                     "Value of touser= is longer than 50 characters\n", 2},
        refused_case{"fromschema= over its capacity",
                     plus(required(connect), {"fromschema=" + std::string(256, 's')}),
                     "Value of fromschema= is longer than 255 characters\n", 2},
        refused_case{"-keepshares without -replace", plus(required(connect), {"-keepshares"}),
                     "usage", 2},
        refused_case{"a list without fromuser=", {"action=list", "-csv"}, "usage", 2}));

TEST(CliProcess, UsageIsHeadedByTheProgramPathAsItWasGiven) {
  fs::path program = utf8_path(eulcp_path());
  process_result r = run_program({"./" + utf8(program.filename()), "bogus"},
                                 {.environment = {}, .working_directory = program.parent_path()});
  EXPECT_EQ(r.out, usage_for("./" + utf8(program.filename())));
  EXPECT_EQ(r.status, 2);
}

// The run against an EUL in which SCOTT and OTHER each own a workbook named Sales: what the dump
// writes shows which owner the run took as the source schema.
class connect_shapes : public ::testing::Test {
 protected:
  void SetUp() override {
    eul.add_user(1, "SCOTT");
    eul.add_user(2, "OTHER");
    eul.add_v4_document(10, "Sales", 1, "of scott");
    eul.add_v4_document(11, "Sales", 2, "of other");
  }

  scratch_dir dir;
  eul_file eul{dir / "v4.db", eul_version::v4};
};

TEST_F(connect_shapes, NameTheUserAndTheSourceSchema) {
  struct shape_case {
    std::vector<std::string> args;
    std::string user;      // as the DOWNLOAD message shows it
    std::string document;  // what the dump wrote: empty when no owner was found
  };
  const std::string path = "@sqlite:v4.db";
  for (const shape_case& c : {
           shape_case{{"fromuser=scott/" + password + path}, "scott", "of scott"},
           shape_case{{"fromuser=scott/\"" + password + "@/x\"" + path}, "scott", "of scott"},
           shape_case{{"fromuser=scott" + path}, "scott" + path, ""},
           shape_case{{"fromuser=/" + path}, "", ""},
           shape_case{
               {"fromuser=scott/" + password + path, "fromschema=other"}, "scott", "of other"},
           shape_case{{"fromuser=scott/" + password + path, "fromschema="}, "scott", ""},
       }) {
    std::vector<std::string> args = c.args;
    for (const char* a : {"workbook=sales", "toschema=SCOTT", "file=out.wb", "action=dump"})
      args.emplace_back(a);
    process_result r = run_in(dir.path(), args);
    std::string banner = banner_of(r.out);
    ASSERT_FALSE(banner.empty()) << r.out;
    std::string tail = c.document.empty() ? "Workbook not found!\n" : "";
    EXPECT_EQ(r.out, banner + download(c.user) + "\nDumping Worksheet\n\n" + tail) << args[0];
    EXPECT_EQ(read_file(dir / "out.wb"), c.document) << args[0];
    EXPECT_EQ(r.status, c.document.empty() ? 1 : 0) << args[0];
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(connect_shapes, AnUnknownActionStillEndsTheSession) {
  std::vector<std::string> args = required("scott/" + password + "@sqlite:v4.db");
  args.back() = "action=Dump";
  process_result r = run_in(dir.path(), args);
  EXPECT_EQ(r.out, banner_of(r.out) + download("scott") + "\n No action performed\n\n");
  EXPECT_FALSE(banner_of(r.out).empty());
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(fs::exists(dir / "out.wb"));
}

TEST(CliProcess, AFailedSourceConnectEndsTheRunAfterOneReport) {
  scratch_dir dir;
  process_result r = run_in(dir.path(), required("scott/" + password + "@sqlite:missing.db"));
  EXPECT_EQ(r.out, banner_of(r.out) + oracle_report("unable to open database file: missing.db"));
  EXPECT_FALSE(banner_of(r.out).empty());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(fs::is_empty(dir.path())) << "neither the database nor the workbook file is made";
}

TEST(CliProcess, AConnectToOracleWithoutAClientFailsWithoutShowingThePassword) {
  scratch_dir dir;
  process_result r = run_in(dir.path(), required("scott/" + password + "@orcl"));
  EXPECT_NE(r.out.find("\nORACLE error detected:\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Connected to EUL"), std::string::npos) << r.out;
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace eulcp::testing
