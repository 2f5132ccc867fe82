// A file= that reaches an embedded EUL of the run by another name: a symbolic link, a hard link, a
// link that points where the journal will be, an EUL named through a link.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

struct other_name_case {
  const char* name;
  // Makes the other name in the folder; gives the file= value.
  std::function<std::string(const fs::path& folder)> prepare;
  const char* eul;  // the path the connect text names
};
void PrintTo(const other_name_case& c, std::ostream* os) {
  *os << c.name;
}

const other_name_case other_name_cases[] = {
    {"SymbolicLinkToTheEul",
     [](const fs::path& f) {
       fs::create_symlink("src.db", f / "wb");
       return "wb";
     },
     "src.db"},
    {"HardLinkToTheEul",
     [](const fs::path& f) {
       fs::create_hard_link(f / "src.db", f / "wb");
       return "wb";
     },
     "src.db"},
    {"LinkToWhereTheJournalWillBe",
     [](const fs::path& f) {
       fs::create_symlink("src.db-journal", f / "wb");
       return "wb";
     },
     "src.db"},
    {"JournalOfAnEulNamedThroughALink",
     [](const fs::path& f) {
       fs::create_symlink("src.db", f / "link.db");
       return "src.db-wal";
     },
     "link.db"},
    {"EulNamedThroughALink",
     [](const fs::path& f) {
       fs::create_symlink("src.db", f / "link.db");
       return (f / "src.db").string();
     },
     "link.db"},
};

class DumpIntoAnEulByAnotherName : public ::testing::TestWithParam<other_name_case> {};

TEST_P(DumpIntoAnEulByAnotherName, IsRefused) {
  const other_name_case& c = GetParam();
  eul_pair euls(eul_version::v4);
  euls.source().add_user(1, "SCOTT");
  euls.source().add_v4_document(10, "Sales", 1, every_byte_value(5000));
  std::string file = c.prepare(euls.folder());
  std::string source_bytes = read_file(euls / "src.db");
  std::vector<std::string> names_before = names_in(euls.folder());

  process_result r = euls.run({"fromuser=" + sqlite_connect_text("scott", "pw", c.eul),
                               "workbook=Sales", "toschema=SCOTT", "file=" + file, "action=dump"});

  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, "\nDumping Worksheet\n\n"),
            "The output file " + file + " is an EUL of this run\n");
  EXPECT_TRUE(read_file(euls / "src.db") == source_bytes);
  EXPECT_EQ(names_in(euls.folder()), names_before);
}

INSTANTIATE_TEST_SUITE_P(Cases, DumpIntoAnEulByAnotherName, ::testing::ValuesIn(other_name_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eulcp::testing
