// A set's dump into a folder meeting a full disk, an interrupt or a kill: the folder holds the
// whole set or does not appear, and an interrupt or a failure leaves no hidden folder behind.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "background_run_posix.h"
#include "test_support.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

// 60 workbooks of 20,000 bytes each: 1.2 MB of documents.
struct sixty_workbooks {
  sixty_workbooks() {
    euls.source().add_user(1, "SCOTT");
    euls.source().exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
        "INSERT INTO EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_EU_ID, DOC_LENGTH, DOC_DOCUMENT) "
        "SELECT i, printf('Book %02d', i), 1, 20000, randomblob(20000) FROM n");
  }
  std::vector<std::string> dump(const std::string& folder) const {
    return {"fromuser=" + sqlite_connect_text("s", "pw", "src.db"), "action=dump", "-all",
            "file=" + folder};
  }
  eul_pair euls{eul_version::v4};
};

// A file system of its own, too small for the set; only root may mount one.
class small_file_system {
 public:
  explicit small_file_system(const fs::path& at) : at_(at) {
    fs::create_directory(at_);
    mounted_ = ::geteuid() == 0 && ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=600k") == 0;
  }
  ~small_file_system() {
    if (mounted_) ::umount(at_.c_str());
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

TEST(SetDumpFullDisk, LeavesNoFolderAndNoHiddenFolder) {
  sixty_workbooks setup;
  fs::path disk = setup.euls / "disk";
  small_file_system small(disk);
  if (!small.mounted()) GTEST_SKIP() << "a small file system needs root to mount it";
  process_result r = setup.euls.run(setup.dump("disk/backup"));
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(r.out.find("The output file could not be written\nIn workbook ") !=
                  std::string::npos &&
              r.out.ends_with("The folder was not written: no workbook was dumped\n"))
      << r.out;
  EXPECT_EQ(names_in(disk), std::vector<std::string>{});
}

// Interrupted or killed at a random moment, again and again: a folder appears whole or not at
// all, and only a kill may leave a hidden folder.
TEST(SetDumpInterrupted, AtRandomAFolderIsWholeOrAbsent) {
  unsigned seed = test_seed();
  std::cout << "seed " << seed << " (EULCP_TEST_SEED=" << seed << " replays it)\n";
  SCOPED_TRACE("EULCP_TEST_SEED=" + std::to_string(seed));
  std::mt19937 pick(seed);
  sixty_workbooks setup;
  process_options options;
  options.working_directory = setup.euls.folder();
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGKILL};
  std::uniform_int_distribution<int> which_signal(0, 3);
  std::uniform_int_distribution<int> delay_us(0, 40000);
  for (int i = 0; i < 12; ++i) {
    int signal_number = signals[which_signal(pick)];
    auto delay = std::chrono::microseconds(delay_us(pick));
    SCOPED_TRACE("run " + std::to_string(i) + " signal " + std::to_string(signal_number) +
                 " after " + std::to_string(delay.count()) + " us");
    std::string folder = "set" + std::to_string(i);
    background_run run(setup.dump(folder), options);
    std::this_thread::sleep_for(delay);
    run.send(signal_number);
    process_result r = run.wait();
    for (const std::string& name : names_in(setup.euls.folder())) {
      if (!name.starts_with(".")) continue;
      EXPECT_TRUE(run.died_of_signal()) << name << " left by a run that was not killed";
      // Whatever a kill leaves is never taken for a whole set.
      if (fs::exists(setup.euls / name / "workbooks.csv")) {
        EXPECT_EQ(names_in(setup.euls / name / "SCOTT").size(), 60u) << name;
      }
      fs::remove_all(setup.euls / name);
    }
    if (fs::exists(setup.euls / folder)) {
      EXPECT_EQ(names_in(setup.euls / folder),
                (std::vector<std::string>{"SCOTT", "shares.csv", "workbooks.csv"}));
      EXPECT_EQ(names_in(setup.euls / folder / "SCOTT").size(), 60u);
    } else if (!run.died_of_signal()) {
      EXPECT_EQ(r.status, 128 + signal_number) << r.out << r.err;
      EXPECT_EQ(r.err, "Interrupted\n");
    }
  }
}

}  // namespace
}  // namespace eulcp::testing
