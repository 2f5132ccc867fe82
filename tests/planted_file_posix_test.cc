// A symbolic link or a FIFO that another user put at file= in a folder that others may write:
// made by that user herself, in a group-writable and in a sticky world-writable folder, for the
// dump and for the load, each run bounded in time so that a wait on her FIFO shows as a failure.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "other_user_posix.h"
#include "test_support.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

const std::string refused =
    "The file shared/wb is a link or FIFO that another user put in a shared folder\n";

struct planted_run {
  explicit planted_run(mode_t folder_mode, gid_t folder_group = 0) {
    ::chmod(euls.folder().c_str(), 0755);  // others may reach the shared folder
    fs::create_directory(shared);
    EXPECT_EQ(::chown(shared.c_str(), 0, folder_group), 0);
    EXPECT_EQ(::chmod(shared.c_str(), folder_mode), 0);
    fs::create_directory(euls / "private");
    write_file(euls / "private" / "bashrc", "the victim's own file");
    euls.source().add_user(1, "SCOTT");
    euls.source().add_v4_document(10, "Sales", 1, "the workbook");
    euls.target().add_user(7, "BLAKE");
  }

  // The run, ended after 20 seconds if it has not ended by then (status 124).
  process_result run(const std::string& action) const {
    std::vector<std::string> args{
        "/usr/bin/timeout", "20",
        eulcp_path(),       "fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
        "workbook=Sales",   "toschema=blake",
        "file=shared/wb",   "action=" + action};
    if (action == "load") args.push_back("touser=" + sqlite_connect_text("blake", "pw", "dst.db"));
    process_options o;
    o.working_directory = euls.folder();
    return run_program(args, o);
  }

  std::string copies() { return euls.target().scalar("select count(*) from EUL4_DOCUMENTS"); }

  eul_pair euls{eul_version::v4};
  fs::path shared = euls / "shared";
};

struct planted_case {
  const char* name;
  bool fifo;
  const char* action;
  mode_t folder_mode;
};
void PrintTo(const planted_case& c, std::ostream* os) {
  *os << c.name;
}

class PlantedFile : public ::testing::TestWithParam<planted_case> {};

TEST_P(PlantedFile, IsRefusedAndNothingIsWrittenOrRead) {
  if (!other_user::can_be_made()) GTEST_SKIP() << "making another user needs root";
  const planted_case& c = GetParam();
  other_user mallory;
  planted_run run(c.folder_mode, mallory.gid());
  fs::path victims_file = run.euls / "private" / "bashrc";
  ASSERT_EQ(mallory.as([&] {
    return c.fifo ? ::mkfifo((run.shared / "wb").c_str(), 0666)
                  : ::symlink(victims_file.c_str(), (run.shared / "wb").c_str());
  }),
            0);

  process_result r = run.run(c.action);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(r.out.ends_with(refused)) << r.out;
  EXPECT_EQ(read_file(victims_file), "the victim's own file");
  EXPECT_EQ(run.copies(), "0");
  EXPECT_EQ(fs::symlink_status(run.shared / "wb").type(),
            c.fifo ? fs::file_type::fifo : fs::file_type::symlink);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedFile,
    ::testing::Values(planted_case{"DumpThroughALinkInAGroupFolder", false, "dump", 0775},
                      planted_case{"DumpThroughALinkInAStickyFolder", false, "dump", 01777},
                      planted_case{"DumpIntoAFifoInAGroupFolder", true, "dump", 0775},
                      planted_case{"DumpIntoAFifoInAStickyFolder", true, "dump", 01777},
                      planted_case{"LoadThroughALinkInAGroupFolder", false, "load", 0775},
                      planted_case{"LoadThroughALinkInAStickyFolder", false, "load", 01777},
                      planted_case{"LoadFromAFifoInAGroupFolder", true, "load", 0775},
                      planted_case{"LoadFromAFifoInAStickyFolder", true, "load", 01777}),
    [](const auto& info) { return std::string(info.param.name); });

// Where nobody else may write, a link is followed as before, whoever owns it; and in a shared
// folder the running user's own link is.
TEST(PlantedFile, ALinkThatNobodyElseCouldPlantIsFollowed) {
  if (!other_user::can_be_made()) GTEST_SKIP() << "making another user needs root";
  other_user mallory;
  for (mode_t folder_mode : {mode_t{0755}, mode_t{0775}}) {
    SCOPED_TRACE(folder_mode);
    planted_run run(folder_mode, mallory.gid());
    fs::path victims_file = run.euls / "private" / "bashrc";
    fs::create_symlink(victims_file, run.shared / "wb");
    if (folder_mode == 0755) {
      ASSERT_EQ(::lchown((run.shared / "wb").c_str(), mallory.uid(), mallory.gid()), 0);
    }
    process_result r = run.run("dump");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_file(victims_file), "the workbook");
  }
}

}  // namespace
}  // namespace eulcp::testing
