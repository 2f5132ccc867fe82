// The folder operations and links, and the permission bits, of POSIX systems.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/folders.h"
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

TEST(FolderStatePosix, ALinkIsNoFolder) {
  scratch_dir dir;
  fs::create_directory(dir / "empty");
  fs::create_directory_symlink(dir / "empty", dir / "to_empty");
  fs::create_directory_symlink(dir / "gone", dir / "dangling");
  EXPECT_EQ(state_of_folder(utf8(dir / "to_empty")), folder_state::not_a_folder);
  EXPECT_EQ(state_of_folder(utf8(dir / "dangling")), folder_state::not_a_folder);
}

TEST(HeldFolderPosix, IsTheOwnersOnlyUntilInPlaceWithTheDefaultBits) {
  for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    with_umask umask_for_test(mask);
    scratch_dir dir;
    held_folder folder;
    ASSERT_EQ(folder.create(utf8(dir / "p"), utf8(dir / "q")), held_folder::outcome::done);
    EXPECT_EQ(mode_of(dir / "p"), 0700u);
    ASSERT_TRUE(folder.make_folder("o"));
    EXPECT_EQ(mode_of(dir / "p" / "o"), 0777u & ~mask);
    output_file file;
    ASSERT_TRUE(folder.create_file("o/f", file));
    EXPECT_EQ(mode_of(dir / "p" / "o" / "f"), 0666u & ~mask);
    ASSERT_EQ(folder.move_into_place(), held_folder::outcome::done);
    EXPECT_EQ(mode_of(dir / "q"), 0777u & ~mask) << std::oct << mask;
    EXPECT_EQ(names_in(dir / "q"),
              std::vector<std::string>{"o"});  // nothing left of finding it out
  }
}

// Someone who may write beside the folder renames it aside and puts a link to another folder in
// its place.
TEST(HeldFolderPosix, RefusesANameThatNoLongerLeadsToIt) {
  scratch_dir dir;
  fs::create_directory(dir / "victim");
  ::chmod((dir / "victim").c_str(), 0700);
  held_folder folder;
  ASSERT_EQ(folder.create(utf8(dir / ".hidden"), utf8(dir / "out")), held_folder::outcome::done);
  ASSERT_TRUE(folder.make_folder("o"));
  fs::rename(dir / ".hidden", dir / "aside");
  fs::create_directory_symlink(dir / "victim", dir / ".hidden");
  output_file file;
  ASSERT_TRUE(folder.create_file("o/f", file));  // through the descriptor: into the real one
  file.close();
  EXPECT_EQ(folder.move_into_place(), held_folder::outcome::changed);
  EXPECT_TRUE(folder.remove());
  EXPECT_TRUE(names_in(dir / "victim").empty());
  EXPECT_EQ(mode_of(dir / "victim"), 0700u);
  // The folder moved aside was emptied through its descriptor; the link is left as it is.
  EXPECT_TRUE(names_in(dir / "aside").empty());
  EXPECT_TRUE(fs::is_symlink(dir / ".hidden"));
  EXPECT_FALSE(fs::exists(dir / "out"));
}

// An empty folder of the running user's that the set takes the place of keeps its bits, but for
// set-user-ID and sticky, and its group; what is made inside gets the default bits and, from a
// set-group-ID folder, its group.
TEST(HeldFolderPosix, KeepsTheBitsAndGroupOfTheFolderItReplaces) {
  with_umask umask_for_test(022);
  gid_t other_group = ::getegid();
  std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)) + 1);
  int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
  for (int i = 0; i < n; ++i)
    if (groups[static_cast<std::size_t>(i)] != ::getegid())
      other_group = groups[static_cast<std::size_t>(i)];
  if (::geteuid() == 0) other_group = 4242;  // root may give any group
  for (mode_t replaced : {mode_t{02770}, mode_t{0750}, mode_t{07777}}) {
    SCOPED_TRACE(std::to_string(replaced));
    scratch_dir dir;
    fs::create_directory(dir / "out");
    ASSERT_EQ(::chmod((dir / "out").c_str(), replaced), 0);
    ASSERT_EQ(::chown((dir / "out").c_str(), static_cast<uid_t>(-1), other_group), 0);
    held_folder folder;
    ASSERT_EQ(folder.create(utf8(dir / ".hidden"), utf8(dir / "out")), held_folder::outcome::done);
    ASSERT_TRUE(folder.make_folder("o"));
    output_file file;
    ASSERT_TRUE(folder.create_file("o/f", file));
    file.close();
    ASSERT_EQ(folder.move_into_place(), held_folder::outcome::done);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "out").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, replaced & 02777u);
    EXPECT_EQ(st.st_gid, other_group);
    bool setgid = (replaced & S_ISGID) != 0;
    ASSERT_EQ(::stat((dir / "out" / "o").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, setgid ? 02755u : 0755u);
    EXPECT_EQ(st.st_gid, setgid ? other_group : ::getegid());
    ASSERT_EQ(::stat((dir / "out" / "o" / "f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(st.st_gid, setgid ? other_group : ::getegid());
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
