// Where eulcp takes the Oracle client and every library loaded after it from on Windows: the
// program's and the system's folders and the absolute PATH entries, never the current folder or
// a PATH entry that depends on it. A planted library says where it was loaded from, if it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "oracle_standin.h"
#include "platform/libraries.h"
#include "test_support.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

fs::path planted_library() {
  return beside_test_program("dll_search/planted_library.dll");
}

// A dump that looks for the client with this PATH, run in `dir`.
process_result dump_with_path(const scratch_dir& dir, const std::string& path) {
  process_options options;
  options.environment = {{"PATH", path},
                         {"ORACLE_HOME", ""},
                         {"OCI_STANDIN_LOG", utf8(dir / "calls.log")},
                         {"EULCP_PLANTED_LOG", utf8(dir / "planted.log")}};
  options.working_directory = dir.path();
  return run_eulcp(
      {"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT", "file=wb", "action=dump"},
      options);
}

// The planted libraries that were loaded, each by its path.
std::vector<std::string> planted_loaded(const scratch_dir& dir) {
  std::vector<std::string> loaded;
  if (!fs::exists(dir / "planted.log")) return loaded;
  std::string log = read_file(dir / "planted.log");
  for (std::size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
    loaded.push_back(log.substr(at, end - at));
  return loaded;
}

void plant(const scratch_dir& dir, const std::string& folder, const std::string& name) {
  fs::create_directories(dir / folder);
  fs::copy_file(planted_library(), dir / folder / name, fs::copy_options::overwrite_existing);
}

// Text of the form "...;LIB" with LIB for the absolute folder given, DIR for the folder the
// program runs in, and NODRIVE for that folder without its drive.
std::string entries(std::string text, const fs::path& lib, const scratch_dir& dir) {
  std::string run_folder = utf8(fs::absolute(dir.path()));
  const std::pair<std::string, std::string> words[] = {
      {"NODRIVE", run_folder.substr(2)}, {"LIB", utf8(lib)}, {"DIR", run_folder}};
  for (const auto& [word, value] : words)
    for (std::size_t at; (at = text.find(word)) != std::string::npos;)
      text.replace(at, word.size(), value);
  return text;
}

const std::string no_client =
    oracle_report("No Oracle client found: " + std::string(platform::client_install_hint()));

TEST(DllSearchWindows, NoClientFromTheCurrentFolderOrAPathEntryThatDependsOnIt) {
  if (machine_has_client()) GTEST_SKIP() << "an Oracle client is installed on this machine";
  struct planted_case {
    const char* name;
    const char* path;        // PATH, LIB an absolute folder without a client
    const char* planted_in;  // below the folder the program runs in
  };
  const planted_case cases[] = {
      {"the current folder", "LIB", "."},
      {"an empty entry", ";LIB;", "."},
      {"a '.' entry", ".;LIB", "."},
      {"a relative entry", "clients;LIB", "clients"},
      {"a relative entry with ..", "other\\..\\clients;LIB", "clients"},
      {"an entry relative to a drive's current folder", "C:clients;LIB", "clients"},
      {"an entry relative to the current drive", "NODRIVE\\clients;LIB", "clients"},
  };
  for (const planted_case& c : cases) {
    SCOPED_TRACE(c.name);
    scratch_dir dir;
    fs::create_directory(dir / "lib");
    plant(dir, c.planted_in, "oci.dll");
    process_result r = dump_with_path(dir, entries(c.path, dir / "lib", dir));

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(after_banner(r.out), no_client);
    EXPECT_EQ(planted_loaded(dir), std::vector<std::string>{});
  }
}

// Behind a relative entry that holds a planted client, an absolute one is searched and its client
// taken: the stand-in that lacks OCIStmtPrepare2 says that it was.
TEST(DllSearchWindows, TheAbsoluteEntriesAreSearchedInTheirOrder) {
  if (machine_has_client()) GTEST_SKIP() << "an Oracle client is installed on this machine";
  scratch_dir dir;
  plant(dir, "clients", "oci.dll");
  process_result r = dump_with_path(dir, entries("clients;LIB;" + utf8(standin_library_dir()),
                                                 partial_standin_library_dir(), dir));

  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_banner(r.out),
            oracle_report("Oracle client has no OCIStmtPrepare2: install a newer Oracle client"));
  EXPECT_EQ(planted_loaded(dir), std::vector<std::string>{});
}

// The client's own libraries come from its folder or the system's: one that it needs, planted in
// the current folder and on a relative entry, is not taken, and the client does not load.
TEST(DllSearchWindows, ALibraryTheClientNeedsIsNotTakenFromTheCurrentFolder) {
  if (machine_has_client()) GTEST_SKIP() << "an Oracle client is installed on this machine";
  scratch_dir dir;
  plant(dir, ".", "absent_library.dll");
  plant(dir, "lib", "absent_library.dll");
  process_result r = dump_with_path(dir, entries("lib;LIB", needs_absent_library_dir(), dir));

  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      after_banner(r.out),
      oracle_report(
          ("Oracle client does not load: " + missing_library_problem("oci.dll")).substr(0, 70)));
  EXPECT_EQ(planted_loaded(dir), std::vector<std::string>{});
}

// A library that the client loads by name once it runs comes from the client's folder, not from
// the current folder or a relative entry, which come first in Windows' own search.
TEST(DllSearchWindows, ALibraryLoadedLaterComesFromTheClientsFolder) {
  if (machine_has_client()) GTEST_SKIP() << "an Oracle client is installed on this machine";
  scratch_dir dir;
  plant(dir, ".", "eulcp_late.dll");
  plant(dir, "lib", "eulcp_late.dll");
  plant(dir, "client", "eulcp_late.dll");
  fs::copy_file(beside_test_program("dll_search/late_loading_client.dll"),
                dir / "client" / "oci.dll");
  process_result r = dump_with_path(dir, entries("lib;DIR\\client", {}, dir));

  EXPECT_EQ(r.status, 1) << r.out;
  std::vector<std::string> loaded = planted_loaded(dir);
  ASSERT_EQ(loaded.size(), 1u) << ::testing::PrintToString(loaded);
  EXPECT_TRUE(fs::equivalent(utf8_path(loaded[0]), dir / "client" / "eulcp_late.dll")) << loaded[0];
}

}  // namespace
}  // namespace eulcp::testing
