// The folder operations and links, and the permission bits, of POSIX systems.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "test_support.h"

namespace eulcp::platform {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::scratch_dir;
using testing::utf8;
using testing::write_file;

// lstat looks at the path itself, so for a link this gives the link's own bits. The mask 07777
// drops the file type and keeps the nine permission bits with set-user-ID, set-group-ID and
// sticky. A failed lstat is recorded as a test failure, but the function still returns.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Sets the umask for one test.
class with_umask {
 public:
  // umask sets the new mask and returns the old one in a single call. The mask belongs to the
  // whole process, so the destructor has to put it back or later tests would create files under
  // it.
  explicit with_umask(mode_t mask) : before_(::umask(mask)) {}
  ~with_umask() { ::umask(before_); }

 private:
  mode_t before_;
};

TEST(FolderStatePosix, ALinkIsNeitherMissingNorAnEmptyFolder) {
  scratch_dir dir;
  fs::create_directory(dir / "empty");
  fs::create_directory_symlink(dir / "empty", dir / "to_empty");
  // "gone" is not created, so following this link would report missing, just as following to_empty
  // would report an empty folder. Both must come out as other.
  fs::create_directory_symlink(dir / "gone", dir / "dangling");
  EXPECT_EQ(state_of_folder(utf8(dir / "to_empty")), folder_state::other);
  EXPECT_EQ(state_of_folder(utf8(dir / "dangling")), folder_state::other);
}

TEST(FolderModePosix, APrivateFolderIsTheOwnersOnlyUntilItGetsTheDefault) {
  // The expected defaults are 0755 for 022, 0700 for 077 and 0775 for 002. Under 077 the private
  // and default modes are equal, so the other two masks show that the mode really changes.
  for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    // Declared before the scratch folder, so it is destroyed after it: the mask is in force while
    // the folder is made and removed.
    with_umask umask_for_test(mask);
    scratch_dir dir;
    ASSERT_TRUE(create_private_folder(utf8(dir / "p")));
    EXPECT_EQ(mode_of(dir / "p"), 0700u);
    ASSERT_TRUE(create_folder(utf8(dir / "q")));
    EXPECT_EQ(mode_of(dir / "q"), 0777u & ~mask);
    ASSERT_TRUE(give_default_folder_mode(utf8(dir / "p")));
    EXPECT_EQ(mode_of(dir / "p"), 0777u & ~mask) << std::oct << mask;
    EXPECT_TRUE(names_in(dir / "p").empty());  // nothing left of finding it out
  }
}

TEST(RemoveFolderTreePosix, RemovesLinksAndNeverWhatTheyPointAt) {
  scratch_dir dir;
  fs::create_directories(dir / "outside" / "sub");
  write_file(dir / "outside" / "keep", "k");
  write_file(dir / "outside" / "sub" / "keep", "k");
  fs::create_directories(dir / "t" / "a");
  fs::create_directory_symlink(dir / "outside", dir / "t" / "folder_link");
  fs::create_symlink(dir / "outside" / "keep", dir / "t" / "a" / "file_link");
  fs::create_symlink(dir / "nowhere", dir / "t" / "dangling");
  // A FIFO has to be removed by name; opening it to read would block, since nothing writes to it.
  ASSERT_EQ(::mkfifo((dir / "t" / "fifo").c_str(), 0600), 0);
  EXPECT_TRUE(remove_folder_tree(utf8(dir / "t")));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"outside"});
  EXPECT_EQ(testing::tree(dir / "outside"),
            (std::vector<std::string>{"keep = k", "sub", "sub/keep = k"}));
  // A link named as the tree is not followed either.
  fs::create_directory_symlink(dir / "outside", dir / "link");
  // The call must fail and leave the target's files alone, although the link leads to a real
  // folder.
  EXPECT_FALSE(remove_folder_tree(utf8(dir / "link")));
  EXPECT_EQ(testing::read_file(dir / "outside" / "keep"), "k");
}

TEST(InsideFilePosix, RefusesLinksFifosAndDevicesOnTheWay) {
  scratch_dir dir;
  fs::create_directories(dir / "set" / "o");
  write_file(dir / "set" / "o" / "w.dis", "w");
  fs::create_directories(dir / "elsewhere");
  write_file(dir / "elsewhere" / "w.dis", "w");
  fs::create_symlink(dir / "elsewhere" / "w.dis", dir / "set" / "o" / "file_link.dis");
  fs::create_directory_symlink(dir / "elsewhere", dir / "set" / "folder_link");
  // This link's target is a regular file in the same folder, so it is refused for being a link,
  // not for leading outside the set.
  fs::create_symlink("w.dis", dir / "set" / "o" / "relative_link.dis");
  ASSERT_EQ(::mkfifo((dir / "set" / "o" / "fifo.dis").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "set" / "o" / "device.dis");
  for (std::string relative : {"o/file_link.dis", "folder_link/w.dis", "o/relative_link.dis",
                               "o/fifo.dis", "o/device.dis"}) {
    inside_file file;
    EXPECT_FALSE(file.open(utf8(dir / "set"), relative)) << relative;  // never waits on the FIFO
  }
  // The folder itself is taken as named, also through a link.
  fs::create_directory_symlink(dir / "set", dir / "set_link");
  inside_file file;
  EXPECT_TRUE(file.open(utf8(dir / "set_link"), "o/w.dis"));
}

}  // namespace
}  // namespace eulcp::platform
