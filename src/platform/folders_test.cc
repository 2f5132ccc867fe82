// The folder operations of the platform seam, on the platform's own file system (under Wine a
// Windows one).
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/folders.h"
#include "test_support.h"

namespace eulcp::platform {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::scratch_dir;
using testing::utf8;
using testing::write_file;

TEST(FolderState, TellsMissingEmptyAndAnythingElseApart) {
  scratch_dir dir;
  fs::create_directory(dir / "empty");
  fs::create_directory(dir / "full");
  write_file(dir / "full" / "x", "x");
  fs::create_directory(dir / "holds_a_folder");
  fs::create_directory(dir / "holds_a_folder" / "inner");
  write_file(dir / "file", "");
  EXPECT_EQ(state_of_folder(utf8(dir / "missing")), folder_state::missing);
  EXPECT_EQ(state_of_folder(utf8(dir / "missing" / "below")), folder_state::missing);
  EXPECT_EQ(state_of_folder(utf8(dir / "empty")), folder_state::empty_folder);
  EXPECT_EQ(state_of_folder(utf8(dir / "full")), folder_state::not_empty);
  EXPECT_EQ(state_of_folder(utf8(dir / "holds_a_folder")), folder_state::not_empty);
  EXPECT_EQ(state_of_folder(utf8(dir / "file")), folder_state::not_a_folder);
}

TEST(HeldFolder, MakesANewFolderAndRefusesATakenName) {
  scratch_dir dir;
  std::string path = utf8(dir / "f\xC3\xA9");
  held_folder folder;
  ASSERT_EQ(folder.create(path, utf8(dir / "target")), held_folder::outcome::done);
  EXPECT_TRUE(fs::is_directory(dir / "f\xC3\xA9"));
  EXPECT_EQ(folder.path(), path);
  held_folder again;
  EXPECT_EQ(again.create(path, utf8(dir / "target")), held_folder::outcome::failed);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(again.create(utf8(dir / "missing" / "f"), utf8(dir / "target")),
            held_folder::outcome::failed);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(fs::is_directory(dir / "f\xC3\xA9"));  // the failed ones removed nothing
}

TEST(HeldFolder, MakesWhatIsInsideAndMovesIntoPlace) {
  scratch_dir dir;
  for (bool onto_empty_folder : {false, true}) {
    SCOPED_TRACE(onto_empty_folder ? "onto an empty folder" : "onto a missing name");
    if (onto_empty_folder) fs::create_directory(dir / "out");
    held_folder folder;
    ASSERT_EQ(folder.create(utf8(dir / ".hidden"), utf8(dir / "out")), held_folder::outcome::done);
    ASSERT_TRUE(folder.make_folder("o"));
    EXPECT_FALSE(folder.make_folder("o"));
    EXPECT_EQ(errno, EEXIST);
    output_file file;
    ASSERT_TRUE(folder.create_file("o/w.dis", file));
    ASSERT_TRUE(file.write_all(reinterpret_cast<const unsigned char*>("w"), 1));
    ASSERT_TRUE(file.close());
    EXPECT_FALSE(folder.create_file("o/w.dis", file));
    EXPECT_EQ(errno, EEXIST);
    ASSERT_TRUE(folder.create_file(".part", file));
    ASSERT_TRUE(file.close());
    ASSERT_TRUE(folder.rename_inside(".part", "whole"));
    EXPECT_TRUE(folder.flush("o"));
    EXPECT_TRUE(folder.flush());
    ASSERT_EQ(folder.move_into_place(), held_folder::outcome::done);
    EXPECT_EQ(folder.path(), "");
    EXPECT_EQ(testing::tree(dir / "out"),
              (std::vector<std::string>{"o", "o/w.dis = w", "whole = "}));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out"});
    fs::remove_all(dir / "out");
  }
}

TEST(HeldFolder, MovesOntoAMissingNameOrAnEmptyFolderOnly) {
  scratch_dir dir;
  fs::create_directory(dir / "full");
  write_file(dir / "full" / "keep", "2");
  write_file(dir / "file", "3");
  for (const char* target : {"full", "file"}) {
    held_folder folder;
    ASSERT_EQ(folder.create(utf8(dir / ".hidden"), utf8(dir / target)), held_folder::outcome::done);
    EXPECT_EQ(folder.move_into_place(), held_folder::outcome::failed) << target;
  }
  EXPECT_EQ(testing::tree(dir.path()),
            (std::vector<std::string>{"file = 3", "full", "full/keep = 2"}));
}

TEST(HeldFolder, GoesWithWhatIsInsideUnlessInPlace) {
  scratch_dir dir;
  {
    held_folder folder;
    ASSERT_EQ(folder.create(utf8(dir / ".hidden"), utf8(dir / "out")), held_folder::outcome::done);
    ASSERT_TRUE(folder.make_folder("o"));
    output_file file;
    ASSERT_TRUE(folder.create_file("o/w.dis", file));
    ASSERT_TRUE(folder.create_file("m.csv", file));
    // Still open while the folder goes.
  }
  EXPECT_TRUE(names_in(dir.path()).empty());
  held_folder folder;
  EXPECT_TRUE(folder.remove());  // nothing made, nothing to remove
}

TEST(RemoveFolderTree, RemovesEverythingInside) {
  scratch_dir dir;
  fs::create_directories(dir / "t" / "a" / "b");
  write_file(dir / "t" / "x", "x");
  write_file(dir / "t" / "a" / "y", "y");
  write_file(dir / "t" / "a" / "b" / "z", "z");
  fs::permissions(dir / "t" / "a" / "y", fs::perms::owner_read);  // read-only on Windows too
  EXPECT_TRUE(remove_folder_tree(utf8(dir / "t")));
  EXPECT_TRUE(names_in(dir.path()).empty());
  EXPECT_FALSE(remove_folder_tree(utf8(dir / "t")));
}

TEST(InsideFile, ReadsARegularFileInsideTheFolder) {
  scratch_dir dir;
  fs::create_directories(dir / "o" / "p");
  std::string bytes = testing::every_byte_value(70'000);
  write_file(dir / "o" / "p" / "w.dis", bytes);
  inside_file file;
  ASSERT_TRUE(file.open(utf8(dir.path()), "o/p/w.dis"));
  EXPECT_EQ(file.size(), 70'000);
  std::string read(80'000, '\0');
  std::size_t got = 0;
  ASSERT_TRUE(file.read(reinterpret_cast<unsigned char*>(read.data()), read.size(), got));
  EXPECT_EQ(read.substr(0, got), bytes);
}

TEST(InsideFile, RefusesWhatIsNoRegularFileInsideTheFolder) {
  scratch_dir dir;
  fs::create_directories(dir / "o");
  write_file(dir / "o" / "w.dis", "w");
  write_file(dir / "top", "t");
  struct refused_case {
    std::string relative;
    int error;  // 0: any
  };
  const refused_case cases[] = {
      {"o/missing.dis", ENOENT},
      {"missing/w.dis", ENOENT},
      {"o", 0},
      {"o/", 0},
      {"../top", 0},
      {"o/../o/w.dis", 0},
      {"top/x", 0},
      {"", 0},
      {"o/NUL", 0},
      {"o/con", 0},
  };
  for (const refused_case& c : cases) {
    inside_file file;
    errno = 0;
    bool opened = file.open(utf8(dir / "o" / ".."), c.relative);
    int error = errno;
    EXPECT_FALSE(opened) << c.relative;
    if (c.error != 0) {
      EXPECT_EQ(error, c.error) << c.relative;
    }
    EXPECT_FALSE(file.is_open()) << c.relative;
  }
}

}  // namespace
}  // namespace eulcp::platform
