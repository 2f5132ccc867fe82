// An exception anywhere in a run reaches the run's one boundary: the run says what happened and
// fails, its work rolled back and every hidden file and folder gone, instead of ending in
// terminate. The run is made here in the test's own process, and the exception is thrown from
// inside the program's own read, writev or flush of a chosen file, through this program's own
// definitions of read, writev and fsync, which pass every other call on to the system's.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/uio.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/run_driver.h"
#include "cli/run_options.h"
#include "cli/run_secrets.h"
#include "test_support.h"

namespace {

// A text of the path whose next read, writev or flush throws; empty: nothing throws.
std::string throw_at;
bool throw_memory = true;  // std::bad_alloc, else a std::runtime_error

std::string path_of(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  ssize_t n = ::readlink(link, target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "";
}

void throw_if_told(int fd) {
  if (throw_at.empty() || path_of(fd).find(throw_at) == std::string::npos) return;
  throw_at.clear();
  if (throw_memory) throw std::bad_alloc();
  throw std::runtime_error("forced by the test at\nits line");
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

// All are cancellation points, declared as calls that may unwind.
extern "C" int fsync(int fd) {
  throw_if_told(fd);
  static auto real = next<int (*)(int)>("fsync");
  return real(fd);
}

extern "C" ssize_t writev(int fd, const iovec* chunks, int count) {
  throw_if_told(fd);
  static auto real = next<ssize_t (*)(int, const iovec*, int)>("writev");
  return real(fd, chunks, count);
}

extern "C" ssize_t read(int fd, void* into, std::size_t count) {
  throw_if_told(fd);
  static auto real = next<ssize_t (*)(int, void*, std::size_t)>("read");
  return real(fd, into, count);
}

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

struct in_process_result {
  int status = -1;
  std::string out;
};

// One run as main makes it, in the EUL pair's folder.
in_process_result run_here(const fs::path& folder, std::vector<std::string> args) {
  args.insert(args.begin(), "eulcp");
  fs::path before = fs::current_path();
  fs::current_path(folder);
  in_process_result r;
  r.out = printed([&] {
    run_secrets secrets;
    run_options options;
    if (parse_arguments(args, options) == scan_verdict::go_on) r.status = run(options, secrets);
    std::fflush(stdout);
  });
  fs::current_path(before);
  throw_at.clear();
  return r;
}

struct two_workbooks {
  two_workbooks() {
    euls.source().add_user(1, "SCOTT");
    euls.source().add_v4_document(10, "Sales", 1, every_byte_value(5000));
    euls.source().add_v4_document(11, "Budget", 1, "budget");
    euls.target().add_user(7, "SCOTT");
  }
  std::vector<std::string> args(std::string_view action, std::vector<std::string> extra) const {
    std::vector<std::string> a{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                               "action=" + std::string(action)};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  }
  eul_pair euls{eul_version::v4};
};

TEST(ExceptionBoundary, ADumpsHiddenFileIsRemoved) {
  two_workbooks setup;
  throw_at = ".wb.eulcp-";
  throw_memory = true;
  in_process_result r = run_here(
      setup.euls.folder(),
      setup.args("dump", {"workbook=Sales", "fromschema=SCOTT", "toschema=SCOTT", "file=wb"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.ends_with("\nDumping Worksheet\n\nNot enough memory\n")) << r.out;
  EXPECT_EQ(names_in(setup.euls.folder()), (std::vector<std::string>{"dst.db", "src.db", "wb"}));
  EXPECT_EQ(read_file(setup.euls / "wb"), "") << "emptied at its open, never partial";
}

TEST(ExceptionBoundary, ASetsHiddenFolderIsRemoved) {
  two_workbooks setup;
  throw_at = "Sales.dis";
  throw_memory = false;
  in_process_result r = run_here(setup.euls.folder(), setup.args("dump", {"-all", "file=out"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.ends_with("Internal error: forced by the test at?its line\n")) << r.out;
  EXPECT_EQ(names_in(setup.euls.folder()), (std::vector<std::string>{"dst.db", "src.db"}));
}

// The set's first copy is in the target when the second file is read: the target's session
// rolls it back as the stack unwinds.
TEST(ExceptionBoundary, ASetsCopiesAreRolledBack) {
  two_workbooks setup;
  in_process_result dumped =
      run_here(setup.euls.folder(), setup.args("dump", {"-all", "file=out"}));
  ASSERT_EQ(dumped.status, 0) << dumped.out;
  // The ids taken from the target's sequence stay taken.
  std::string target_before = dump_all_but_sequences(setup.euls.target());
  throw_at = "Sales.dis";
  throw_memory = true;
  in_process_result r = run_here(
      setup.euls.folder(),
      setup.args("load",
                 {"-all", "file=out", "touser=" + sqlite_connect_text("blake", "pw", "dst.db")}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Copied Budget of SCOTT to Budget_NEW of SCOTT: 6 bytes\n"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(r.out.ends_with("\nNot enough memory\n")) << r.out;
  EXPECT_EQ(dump_all_but_sequences(setup.euls.target()), target_before);
  // Nothing holds the target: a later run copies the set.
  in_process_result again = run_here(
      setup.euls.folder(),
      setup.args("load",
                 {"-all", "file=out", "touser=" + sqlite_connect_text("blake", "pw", "dst.db")}));
  EXPECT_EQ(again.status, 0) << again.out;
}

}  // namespace
}  // namespace eulcp::testing
