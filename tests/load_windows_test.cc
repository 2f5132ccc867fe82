// The load on Windows, where a folder does not open as a file.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace eulcp::testing {
namespace {

// A source without tables: any statement that ran would report "no such table".
TEST(LoadFolder, DoesNotOpenAndRunsNoStatement) {
  scratch_dir dir;
  write_file(dir / "src.db", "");
  std::filesystem::create_directory(dir / "wb");
  process_options options;
  options.working_directory = dir.path();

  process_result r = run_eulcp({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                "workbook=Sales", "toschema=SCOTT", "file=wb", "action=load"},
                               options);

  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, "\nLoading Worksheet\n\n"), "unable to open wb\n");
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace eulcp::testing
