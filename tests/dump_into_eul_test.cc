// A file= that names an embedded EUL of the run, or the journal SQLite keeps beside one: the dump
// refuses it before the file is touched, so no EUL is ever emptied or overwritten by a document.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

struct eul_file_case {
  const char* name;
  const char* action;
  bool with_touser;
  const char* file;
};
void PrintTo(const eul_file_case& c, std::ostream* os) {
  *os << c.name;
}

const eul_file_case eul_file_cases[] = {
    {"DumpIntoTheSource", "dump", false, "src.db"},
    {"DumpIntoTheSourceSpelledOtherwise", "dump", false, "./src.db"},
    {"DumpIntoTheNamedTarget", "dump", true, "dst.db"},
    {"DumpIntoTheSourceJournal", "dump", false, "src.db-journal"},
    {"DumpIntoTheSourceWal", "dump", false, "src.db-wal"},
    {"BothIntoTheTarget", "both", true, "dst.db"},
    {"BothIntoTheTargetJournal", "both", true, "dst.db-journal"},
    {"BothIntoTheSourceThatIsTheTarget", "both", false, "src.db"},
};

class DumpIntoAnEul : public ::testing::TestWithParam<eul_file_case> {};

TEST_P(DumpIntoAnEul, IsRefusedBeforeTheFileIsTouched) {
  const eul_file_case& c = GetParam();
  eul_pair euls(eul_version::v4);
  euls.source().add_user(1, "SCOTT");
  euls.source().add_v4_document(10, "Sales", 1, every_byte_value(5000));
  euls.target().add_user(7, "SCOTT");
  std::string source_bytes = read_file(euls / "src.db");
  std::string target_bytes = read_file(euls / "dst.db");
  std::vector<std::string> names_before = names_in(euls.folder());
  std::vector<std::string> args{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                "workbook=Sales", "toschema=SCOTT", std::string("file=") + c.file,
                                std::string("action=") + c.action};
  if (c.with_touser) args.push_back("touser=" + sqlite_connect_text("scott", "pw", "dst.db"));

  process_result r = euls.run(args);

  EXPECT_EQ(r.status, 1) << r.out;
  std::string heading =
      std::string(c.action) == "dump" ? "\nDumping Worksheet\n\n" : "\nLoading Worksheet\n\n";
  EXPECT_EQ(text_after(r.out, heading),
            std::string("The output file ") + c.file + " is an EUL of this run\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(read_file(euls / "src.db") == source_bytes);
  EXPECT_TRUE(read_file(euls / "dst.db") == target_bytes);
  EXPECT_EQ(names_in(euls.folder()), names_before);
}

INSTANTIATE_TEST_SUITE_P(Cases, DumpIntoAnEul, ::testing::ValuesIn(eul_file_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// An EUL in write-ahead-log mode that another program holds open has its shared memory in the
// -shm file: emptied, it would end every program that maps it, this one included.
TEST(DumpIntoAnEulHeldOpen, LeavesItsSharedMemoryAsItIs) {
  eul_pair euls(eul_version::v4);
  euls.source().exec("PRAGMA journal_mode=WAL");
  euls.source().add_user(1, "SCOTT");
  euls.source().add_v4_document(10, "Sales", 1, every_byte_value(5000));
  ASSERT_TRUE(std::filesystem::exists(euls / "src.db-shm"));
  // Each program that reads the EUL writes into it; none may shorten it.
  auto shared_size = std::filesystem::file_size(euls / "src.db-shm");

  for (std::string file : {"src.db-shm", "dst.db-shm"}) {
    SCOPED_TRACE(file);
    process_result r =
        euls.run({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                  "touser=" + sqlite_connect_text("scott", "pw", "dst.db"), "workbook=Sales",
                  "toschema=SCOTT", "file=" + file, "action=dump"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(text_after(r.out, "\nDumping Worksheet\n\n"),
              "The output file " + file + " is an EUL of this run\n");
  }
  EXPECT_EQ(std::filesystem::file_size(euls / "src.db-shm"), shared_size);
  euls.source().add_user(2, "JONES");  // the connection that maps it goes on
  EXPECT_EQ(euls.source().scalar("SELECT COUNT(*) FROM EUL4_EUL_USERS"), "2");
}

// A file beside the EULs whose name only begins like theirs is an ordinary target.
TEST(DumpBesideAnEul, WritesAFileNamedLikeIt) {
  eul_pair euls(eul_version::v4);
  euls.source().add_user(1, "SCOTT");
  euls.source().add_v4_document(10, "Sales", 1, "the document");

  process_result r =
      euls.run({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                "touser=" + sqlite_connect_text("scott", "pw", "dst.db"), "workbook=Sales",
                "toschema=SCOTT", "file=src.db-shm.dis", "action=dump"});

  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(read_file(euls / "src.db-shm.dis"), "the document");
}

}  // namespace
}  // namespace eulcp::testing
