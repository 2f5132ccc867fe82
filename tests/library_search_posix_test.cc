// libcrypto and LD_LIBRARY_PATH: an empty, "." or relative entry names the current folder, or one
// below it; a libcrypto planted there is never loaded, the system's still makes the digests, and
// every run says that the system searched there for what it loaded at the start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support.h"
#include "transfer/folder/sha256_text.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

const std::string note =
    "Note: LD_LIBRARY_PATH has an empty, . or relative entry: the system searched the current "
    "folder for the libraries eulcp starts with\n";

struct library_path_case {
  const char* name;
  std::string library_path;
  bool noted;
};

TEST(LibrarySearchPosix, NoLibcryptoFromTheCurrentFolderOrARelativeEntry) {
  const std::string document = every_byte_value(3000);
  std::string digest;
  ASSERT_TRUE(
      sha256_hex(reinterpret_cast<const unsigned char*>(document.data()), document.size(), digest));
  const library_path_case cases[] = {
      {"an empty entry first", ":/usr/lib", true},
      {"a '.' entry", ".", true},
      {"a relative entry", "lib:/usr/lib", true},
      {"an empty entry last", "/usr/lib:", true},
      {"an empty entry after a semicolon", "/usr/lib;", true},
      {"absolute entries only", "/usr/lib:/lib", false},
  };
  for (const library_path_case& c : cases) {
    SCOPED_TRACE(c.name);
    eul_pair euls(eul_version::v4);
    euls.source().add_user(1, "SCOTT");
    euls.source().add_v4_document(1, "Sales", 1, document);
    fs::create_directory(euls / "lib");
    for (fs::path planted : {euls / "libcrypto.so.3", euls / "libcrypto.so.1.1",
                             euls / "lib" / "libcrypto.so.3", euls / "lib" / "libcrypto.so.1.1"})
      fs::copy_file(beside_test_program("planted_library/libplanted_library.so"), planted);
    process_options options;
    options.environment = {{"LD_LIBRARY_PATH", c.library_path}};
    options.working_directory = euls.folder();
    process_result r = run_eulcp(
        {"fromuser=" + sqlite_connect_text("s", "pw", "src.db"), "action=dump", "-all", "file=out"},
        options);

    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.err, c.noted ? note : "");
    EXPECT_FALSE(fs::exists(euls / "planted-library-was-loaded"));
    EXPECT_NE(read_file(euls / "out" / "workbooks.csv").find(",Sales,3000," + digest + ","),
              std::string::npos);
  }
}

// The note comes however the run ends, once, also where it ends before it connects.
TEST(LibrarySearchPosix, TheNoteComesOnceInEveryRun) {
  scratch_dir dir;
  process_options options;
  options.environment = {{"LD_LIBRARY_PATH", "::."}};
  options.working_directory = dir.path();
  process_result usage = run_eulcp({"action=dump"}, options);
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err, note);
  process_result none = run_eulcp({"fromuser=s/pw@sqlite:missing.db", "action=list"}, options);
  EXPECT_EQ(none.err, note);
}

}  // namespace
}  // namespace eulcp::testing
