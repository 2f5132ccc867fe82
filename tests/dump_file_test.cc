// The workbook file as the dump leaves it when the path cannot be written at all.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

class DumpUnopenablePath : public ::testing::TestWithParam<const char*> {};

// A source without tables: any statement that ran would report "no such table".
TEST_P(DumpUnopenablePath, RunsNoStatementAndCreatesNothing) {
  scratch_dir dir;
  write_file(dir / "src.db", "");
  fs::create_directory(dir / "folder");
  std::vector<std::string> before = tree(dir.path());
  process_options options;
  options.working_directory = dir.path();

  process_result r =
      run_eulcp({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"), "workbook=Sales",
                 "toschema=SCOTT", "file=" + std::string(GetParam()), "action=dump"},
                options);

  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, "\nDumping Worksheet\n\n"), "The output file was not opened\n");
  EXPECT_EQ(tree(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Paths, DumpUnopenablePath, ::testing::Values("", "missing/wb", "folder"),
                         [](const auto& info) {
                           std::string name;
                           for (char c : std::string(info.param))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name.empty() ? std::string("Empty") : name;
                         });

}  // namespace
}  // namespace eulcp::testing
