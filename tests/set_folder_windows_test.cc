// The folder of a set of workbooks on Windows: while it is written nobody else may rename or
// delete it; a symbolic link planted inside it is refused.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document_strings.h"
#include "platform/folders.h"
#include "test_support.h"
#include "transfer/folder/set_folder_reader.h"
#include "transfer/folder/set_folder_writer.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

// A symbolic link, where this Windows lets the user make one; false otherwise.
bool make_link(const fs::path& link, const fs::path& target, bool folder) {
  DWORD flags =
      SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
  CreateSymbolicLinkW(link.c_str(), target.c_str(), flags);
  DWORD attributes = GetFileAttributesW(link.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// What another user who may write beside it would do, to put something else under its name.
TEST(SetFolderWindows, NobodyElseMayRenameOrDeleteTheFolderWhileItIsWritten) {
  scratch_dir dir;
  platform::held_folder folder;
  ASSERT_EQ(folder.create(utf8(dir / ".hidden"), utf8(dir / "out")),
            platform::held_folder::outcome::done);
  std::wstring hidden = (dir / ".hidden").wstring();
  EXPECT_FALSE(MoveFileExW(hidden.c_str(), (dir / "aside").wstring().c_str(), 0));
  EXPECT_FALSE(RemoveDirectoryW(hidden.c_str()));
  ASSERT_EQ(folder.move_into_place(), platform::held_folder::outcome::done);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out"});
}

TEST(SetFolderWindows, RefusesAWorkbookFileOrOwnerFolderThatIsALink) {
  scratch_dir dir;
  std::string out = utf8(dir / "out");
  manifest_workbook a;
  a.owner = "SCOTT";
  a.name = "a";
  {
    set_folder_writer writer;
    ASSERT_TRUE(writer.open(out));
    ASSERT_TRUE(writer.add(a, reinterpret_cast<const unsigned char*>("document a"), 10));
    ASSERT_TRUE(writer.commit());
  }
  fs::copy(dir / "out", dir / "copy", fs::copy_options::recursive);

  fs::remove(dir / "out" / "SCOTT" / "a.dis");
  if (!make_link(dir / "out" / "SCOTT" / "a.dis", dir / "copy" / "SCOTT" / "a.dis", false))
    GTEST_SKIP() << (wine_version().empty() ? "this Windows" : "Wine " + wine_version())
                 << " makes no symbolic links for this user";
  set_folder_reader reader;
  ASSERT_TRUE(reader.open(out));
  std::string block;
  EXPECT_EQ(said(reader, [&] { EXPECT_FALSE(read_document(reader, a, block)); }),
            "unable to open " + out + "/SCOTT/a.dis\n");

  fs::remove_all(dir / "out" / "SCOTT");
  ASSERT_TRUE(make_link(dir / "out" / "SCOTT", dir / "copy" / "SCOTT", true));
  EXPECT_EQ(said(reader, [&] { EXPECT_FALSE(read_document(reader, a, block)); }),
            "unable to open " + out + "/SCOTT/a.dis\n");
}

}  // namespace
}  // namespace eulcp::testing
