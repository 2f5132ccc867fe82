// What a run lacks is said, not passed over: a set's folder that would take the place of an EUL
// of the run, a folder without shares.csv for -copyshares, a name that is empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view loading = "\nLoading Worksheet\n\n";
constexpr std::string_view dumping = "\nDumping Worksheet\n\n";

struct one_workbook {
  one_workbook() {
    euls.source().add_user(1, "SCOTT");
    euls.source().add_v4_document(10, "Sales", 1, "sales");
    euls.target().add_user(7, "SCOTT");
  }
  eul_pair euls{eul_version::v4};
  std::string source = "fromuser=" + sqlite_connect_text("scott", "pw", "src.db");
  std::string target = "touser=" + sqlite_connect_text("blake", "pw", "dst.db");
};

// The folder would be renamed into the EUL's place, or where SQLite looks for its journal or log:
// every later open of the EUL would fail.
TEST(WhatIsMissing, ASetFolderThatIsAnEulOfTheRunIsRefused) {
  for (const char* folder : {"src.db", "src.db-journal", "src.db-wal", "src.db-shm"}) {
    SCOPED_TRACE(folder);
    one_workbook f;
    const std::string before = f.euls.source().dump_all();
    process_result r = f.euls.run({f.source, "action=dump", "-all", std::string("file=") + folder});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(text_after(r.out, dumping),
              std::string("The output file ") + folder + " is an EUL of this run\n");
    EXPECT_EQ(f.euls.source().dump_all(), before);
    EXPECT_EQ(names_in(f.euls.folder()), (std::vector<std::string>{"dst.db", "src.db"}));
  }
}

TEST(WhatIsMissing, AFolderWithoutSharesCsvCopiesNoShareAndSaysSo) {
  one_workbook f;
  ASSERT_EQ(f.euls.run({f.source, "action=dump", "-all", "file=set"}).status, 0);
  fs::remove(f.euls / "set/shares.csv");
  process_result r =
      f.euls.run({f.source, f.target, "action=load", "-all", "file=set", "-copyshares"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading),
            "The folder set holds no shares.csv: no share was copied\n"
            "\nConnected to EUL for UPLOAD as user: blake\n\n"
            "Copied Sales of SCOTT to Sales_NEW of SCOTT: 5 bytes\n"
            "1 workbook copied\n");
}

// Two blanks where a name should be read as one: the name is said to be empty.
TEST(WhatIsMissing, AnEmptyNameIsShownAsNoName) {
  one_workbook f;
  f.euls.source().add_v4_document(11, "", 1, "none");
  process_result r = f.euls.run({f.source, f.target, "action=both", "-all"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Copied (no name) of SCOTT to _NEW of SCOTT: 4 bytes\n"), std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace eulcp::testing
