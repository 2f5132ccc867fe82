// A dump that fails names the hidden file it could not remove, instead of leaving it without a
// word.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <string>

#include "fault_injection_posix.h"
#include "test_support.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

TEST(HiddenFileLeft, IsNamed) {
  scratch_dir dir;
  eul_file eul(dir / "src.db", eul_version::v4);
  eul.add_user(1, "SCOTT");
  fs::create_directory(dir / "out");
  process_options o;
  o.working_directory = dir.path();
  // The first removal the run makes is the hidden file's, which the system then refuses.
  inject_fault(o, "unlink", 1, EACCES);
  process_result r = run_eulcp({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                "workbook=Sales", "toschema=SCOTT", "file=out/wb", "action=dump"},
                               o);
  EXPECT_EQ(r.status, 1) << r.out;
  // Beside the file that the dump emptied at its start.
  std::vector<std::string> left = names_in(dir / "out");
  ASSERT_EQ(left.size(), 2u);
  EXPECT_TRUE(std::regex_match(left[0], std::regex("\\.wb\\.eulcp-[a-z0-9]{8}"))) << left[0];
  EXPECT_EQ(left[1], "wb");
  EXPECT_TRUE(after_banner(r.out).ends_with("Workbook not found!\nThe hidden file " +
                                            (fs::canonical(dir / "out") / left[0]).string() +
                                            " could not be removed\n"))
      << r.out;
}

}  // namespace
}  // namespace eulcp::testing
