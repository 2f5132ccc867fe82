// The load on POSIX systems: a workbook file that opens but cannot be read, or that the
// permissions keep closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "test_support.h"
#include "test_support_posix.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

enum class file_kind { folder, unreadable };

struct file_case {
  const char* name;
  file_kind kind;
  const char* tail;
};
void PrintTo(const file_case& c, std::ostream* os) {
  *os << c.name;
}

class LoadClosedFile : public ::testing::TestWithParam<file_case> {};

// A source without tables: any statement that ran would report "no such table".
TEST_P(LoadClosedFile, RunsNoStatement) {
  const file_case& c = GetParam();
  scratch_dir dir;
  write_file(dir / "src.db", "");
  fs::path wb = dir / "wb";
  process_options options;
  options.working_directory = dir.path();
  if (c.kind == file_kind::folder) fs::create_directory(wb);
  if (c.kind == file_kind::unreadable) {
    write_file(wb, std::string(5, 'x'));
    fs::permissions(wb, fs::perms::none);
    if (run_program_prepared({"/bin/sh", "-c", "cat wb"}, options, drop_permission_override)
            .status == 0)
      GTEST_SKIP() << "an unreadable file is readable here";
  }

  process_result r =
      run_eulcp_prepared({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                          "workbook=Sales", "toschema=SCOTT", "file=wb", "action=load"},
                         options, drop_permission_override);

  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, "\nLoading Worksheet\n\n"), c.tail);
  EXPECT_EQ(r.err, "");
}

// A folder opens for reading here; the read is what fails.
INSTANTIATE_TEST_SUITE_P(Cases, LoadClosedFile,
                         ::testing::Values(file_case{"Folder", file_kind::folder,
                                                     "Workbook file wb could not be read\n"},
                                           file_case{"Unreadable", file_kind::unreadable,
                                                     "unable to open wb\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eulcp::testing
