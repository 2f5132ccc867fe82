// The Oracle client and LD_LIBRARY_PATH: an empty, "." or relative entry names the current
// folder, or one below it, wherever the program runs; a client planted there is never loaded,
// and the absolute entries are still searched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "oracle_standin.h"
#include "test_support.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

const std::string no_client =
    oracle_report("No Oracle client found: install Instant Client and set LD_LIBRARY_PATH");

struct planted_case {
  const char* name;
  std::string library_path;  // "LIB" stands for the absolute folder that holds no client
  const char* planted_in;    // below the folder the program runs in
  const char* planted_name;
};

std::string with_folder(std::string text, const fs::path& folder) {
  for (std::size_t at; (at = text.find("LIB")) != std::string::npos;)
    text.replace(at, 3, utf8(folder));
  return text;
}

TEST(OracleClientSearchPosix, NoClientFromTheCurrentFolderOrARelativeEntry) {
  if (machine_has_client()) GTEST_SKIP() << "an Oracle client is installed on this machine";
  const planted_case cases[] = {
      // export LD_LIBRARY_PATH=/opt/...:$LD_LIBRARY_PATH with the variable unset
      {"an empty entry last", "LIB:", ".", "libclntsh.so.21.1"},
      {"an empty entry first", ":LIB", ".", "libclntsh.so"},
      {"an empty entry between", "LIB::LIB", ".", "libclntsh.so"},
      {"an empty entry after a semicolon", "LIB;", ".", "libclntsh.so"},
      {"a '.' entry", ".:LIB", ".", "libclntsh.so.19.1"},
      {"a relative entry", "LIB:clients", "clients", "libclntsh.so"},
  };
  for (const planted_case& c : cases) {
    SCOPED_TRACE(c.name);
    scratch_dir dir;
    fs::create_directory(dir / "lib");
    fs::create_directories(dir / c.planted_in);
    fs::copy_file(standin_library_dir() / "libclntsh.so", dir / c.planted_in / c.planted_name);
    process_result r = dump_looking_for_client(dir, "LD_LIBRARY_PATH",
                                               with_folder(c.library_path, dir / "lib"), "");

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(after_banner(r.out), no_client);
    EXPECT_FALSE(fs::exists(dir / "calls.log"));
  }
}

// The client in an absolute entry behind an empty one is found, and not the one in the current
// folder: the stand-in without OCIStmtPrepare2 there, the whole one here.
TEST(OracleClientSearchPosix, AnAbsoluteEntryBehindAnEmptyOneIsSearched) {
  if (machine_has_client()) GTEST_SKIP() << "an Oracle client is installed on this machine";
  scratch_dir dir;
  fs::copy_file(standin_library_dir() / "libclntsh.so", dir / "libclntsh.so");
  process_result r = dump_looking_for_client(dir, "LD_LIBRARY_PATH",
                                             ":" + utf8(partial_standin_library_dir()), "");

  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_banner(r.out),
            oracle_report("Oracle client has no OCIStmtPrepare2: install a newer Oracle client"));
  EXPECT_FALSE(fs::exists(dir / "calls.log"));
}

}  // namespace
}  // namespace eulcp::testing
