// The writer's hidden file, looked at while it exists.
#include "transfer/copy/workbook_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp {
namespace {

using testing::names_in;
using testing::read_file;
using testing::scratch_dir;
using testing::write_file;

// The umask of the test's process, set for one test and then set back.
class umask_for_test {
 public:
  explicit umask_for_test(mode_t mask) : old_(::umask(mask)) {}
  ~umask_for_test() { ::umask(old_); }
  umask_for_test(const umask_for_test&) = delete;
  umask_for_test& operator=(const umask_for_test&) = delete;

 private:
  mode_t old_;
};

mode_t mode_of(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string hidden_file(const scratch_dir& dir) {
  for (const std::string& name : names_in(dir.path()))
    if (name.starts_with(".wb.eulcp-")) return testing::utf8(dir / name);
  return {};
}

class HiddenFile : public ::testing::TestWithParam<bool> {};

// Until the document is whole, nobody but its owner may read it, whatever the umask allows.
TEST_P(HiddenFile, IsReadableByItsOwnerOnlyUntilTheRename) {
  bool replaces = GetParam();
  umask_for_test open_umask(0);
  scratch_dir dir;
  std::string target = testing::utf8(dir / "wb");
  if (replaces) {
    write_file(dir / "wb", "an older workbook");
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  }

  workbook_file_writer writer;
  ASSERT_TRUE(writer.open(target));
  std::string hidden = hidden_file(dir);
  ASSERT_NE(hidden, "") << "no hidden file beside the target";
  EXPECT_EQ(mode_of(hidden), 0600u);
  const unsigned char bytes[] = {'d', 'o', 'c'};
  ASSERT_TRUE(writer.write(bytes, sizeof bytes));
  EXPECT_EQ(mode_of(hidden), 0600u);
  ASSERT_EQ(writer.commit(), workbook_file_writer::committed::done);

  EXPECT_EQ(read_file(dir / "wb"), "doc");
  EXPECT_EQ(mode_of(target), replaces ? 0644u : 0666u);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"wb"});
}

INSTANTIATE_TEST_SUITE_P(Targets, HiddenFile, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "ReplacingAFile" : "NewFile");
});

}  // namespace
}  // namespace eulcp
