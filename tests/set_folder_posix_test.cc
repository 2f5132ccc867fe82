// The folder of a set of workbooks on POSIX systems: permission bits, links planted inside it, a
// disk that fills up while it is written.
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "document_strings.h"
#include "test_support.h"
#include "transfer/folder/set_folder_reader.h"
#include "transfer/folder/set_folder_writer.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

const unsigned char* bytes_of(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

manifest_workbook record(std::string owner, std::string name) {
  manifest_workbook r;
  r.owner = std::move(owner);
  r.name = std::move(name);
  return r;
}

TEST(SetFolderPosix, IsTheOwnersOnlyUntilItIsInPlaceWithTheDefaultBits) {
  mode_t before = ::umask(027);
  scratch_dir dir;
  {
    set_folder_writer writer;
    ASSERT_TRUE(writer.open(utf8(dir / "out"), true));
    std::vector<std::string> names = names_in(dir.path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(mode_of(dir / names[0]), 0700u);
    manifest_workbook r = record("SCOTT", "Sales");
    ASSERT_TRUE(writer.add(r, bytes_of("doc"), 3));
    ASSERT_TRUE(writer.commit());
  }
  ::umask(before);
  EXPECT_EQ(mode_of(dir / "out"), 0750u);
  EXPECT_EQ(mode_of(dir / "out" / "SCOTT"), 0750u);
  EXPECT_EQ(mode_of(dir / "out" / "SCOTT" / "Sales.dis"), 0640u);
  EXPECT_EQ(mode_of(dir / "out" / "workbooks.csv"), 0640u);
  EXPECT_EQ(mode_of(dir / "out" / "shares.csv"), 0640u);
}

TEST(SetFolderPosix, RefusesALinkAtTheFolder) {
  scratch_dir dir;
  fs::create_directory(dir / "empty");
  fs::create_directory_symlink(dir / "empty", dir / "link");
  fs::create_directory_symlink(dir / "nowhere", dir / "dangling");
  for (std::string folder : {utf8(dir / "link"), utf8(dir / "dangling")}) {
    set_folder_writer writer;
    EXPECT_EQ(said(writer, [&] { EXPECT_FALSE(writer.open(folder)); }),
              "The output folder " + folder + " is not a folder\n");
  }
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"dangling", "empty", "link"}));
  EXPECT_TRUE(names_in(dir / "empty").empty());
}

// "Not empty" only for a folder that holds entries: a state that cannot be read says why.
TEST(SetFolderPosix, AFolderWhoseStateCannotBeReadIsNotMadeWithTheReason) {
  scratch_dir dir;
  write_file(dir / "file", "a file, no folder");
  std::string below_a_file = utf8(dir / "file" / "out");
  {
    set_folder_writer writer;
    EXPECT_EQ(said(writer, [&] { EXPECT_FALSE(writer.open(below_a_file)); }),
              "The output folder " + below_a_file + " could not be made: Not a directory\n");
  }
  if (::geteuid() == 0) GTEST_SKIP() << "root searches and lists every folder";
  fs::create_directories(dir / "locked" / "out");
  fs::create_directory(dir / "unlisted");
  write_file(dir / "unlisted" / "inside", "");
  ::chmod((dir / "locked").c_str(), 0600);
  ::chmod((dir / "unlisted").c_str(), 0300);
  for (std::string folder : {utf8(dir / "locked" / "out"), utf8(dir / "unlisted")}) {
    set_folder_writer writer;
    EXPECT_EQ(said(writer, [&] { EXPECT_FALSE(writer.open(folder)); }),
              "The output folder " + folder + " could not be made: Permission denied\n");
  }
  ::chmod((dir / "locked").c_str(), 0700);
  ::chmod((dir / "unlisted").c_str(), 0700);
}

class SetFolderLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    set_folder_writer writer;
    ASSERT_TRUE(writer.open(out(), true));
    a_ = record("SCOTT", "a");
    ASSERT_TRUE(writer.add(a_, bytes_of("document a"), 10));
    ASSERT_TRUE(writer.add_share({a_.file, "JONES", "U", 1}));
    ASSERT_TRUE(writer.commit());
    // Copies elsewhere that match the manifest byte for byte.
    fs::copy(dir_ / "out", dir_ / "copy", fs::copy_options::recursive);
  }

  std::string out() const { return utf8(dir_ / "out"); }

  std::string read_a() {
    set_folder_reader reader;
    std::string opened = said(reader, [&] { EXPECT_TRUE(reader.open(out())); });
    if (!opened.empty()) return opened;
    std::string block;
    return said(reader, [&] { EXPECT_FALSE(read_document(reader, a_, block)); });
  }

  scratch_dir dir_;
  manifest_workbook a_;
};

TEST_F(SetFolderLinks, RefusesAWorkbookFileThatIsALink) {
  fs::remove(dir_ / "out" / "SCOTT" / "a.dis");
  fs::create_symlink(dir_ / "copy" / "SCOTT" / "a.dis", dir_ / "out" / "SCOTT" / "a.dis");
  EXPECT_EQ(read_a(), "unable to open " + out() + "/SCOTT/a.dis\n");
}

TEST_F(SetFolderLinks, RefusesAnOwnerFolderThatIsALink) {
  fs::remove_all(dir_ / "out" / "SCOTT");
  fs::create_directory_symlink(dir_ / "copy" / "SCOTT", dir_ / "out" / "SCOTT");
  EXPECT_EQ(read_a(), "unable to open " + out() + "/SCOTT/a.dis\n");
}

TEST_F(SetFolderLinks, RefusesAFifoWithoutWaitingForItsWriter) {
  fs::remove(dir_ / "out" / "SCOTT" / "a.dis");
  ASSERT_EQ(::mkfifo((dir_ / "out" / "SCOTT" / "a.dis").c_str(), 0600), 0);
  EXPECT_EQ(read_a(), "unable to open " + out() + "/SCOTT/a.dis\n");
}

// A FIFO, like a device, may act on being opened (its writer goes on): the reader looks at what
// the name is before it opens it, and never opens what is no regular file.
TEST_F(SetFolderLinks, NeverOpensAFileThatIsNotARegularOne) {
  for (std::string name : {"SCOTT/a.dis", "shares.csv", "workbooks.csv"}) {
    SCOPED_TRACE(name);
    fs::remove(dir_ / "out" / name);
    ASSERT_EQ(::mkfifo((dir_ / "out" / name).c_str(), 0600), 0);
    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, (dir_ / "out" / name).c_str(), IN_OPEN), 0);
    set_folder_reader reader;
    bool opened = false;
    std::string block;
    std::string told =
        said(reader, [&] { opened = reader.open(out()) && read_document(reader, a_, block); });
    EXPECT_FALSE(opened);
    EXPECT_EQ(told, "unable to open " + out() + "/" + name + "\n");
    alignas(inotify_event) char events[4096];
    EXPECT_EQ(::read(watch, events, sizeof events), -1) << "the FIFO was opened";
    ::close(watch);
    fs::remove(dir_ / "out" / name);
    fs::copy(dir_ / "copy" / name, dir_ / "out" / name);
  }
}

TEST_F(SetFolderLinks, RefusesManifestsThatAreLinks) {
  for (std::string manifest : {"workbooks.csv", "shares.csv"}) {
    fs::remove(dir_ / "out" / manifest);
    fs::create_symlink(dir_ / "copy" / manifest, dir_ / "out" / manifest);
    set_folder_reader reader;
    EXPECT_EQ(said(reader, [&] { EXPECT_FALSE(reader.open(out())); }),
              "unable to open " + out() + "/" + manifest + "\n");
    fs::remove(dir_ / "out" / manifest);
    fs::copy(dir_ / "copy" / manifest, dir_ / "out" / manifest);
  }
}

TEST_F(SetFolderLinks, TakesTheFolderItselfThroughALink) {
  fs::create_directory_symlink(dir_ / "out", dir_ / "out_link");
  set_folder_reader reader;
  ASSERT_TRUE(reader.open(utf8(dir_ / "out_link")));
  std::string block;
  EXPECT_TRUE(read_document(reader, a_, block));
}

// The file size limit stands for a disk that fills up: a write past it fails (EFBIG) as one on a
// full disk does (ENOSPC), at the same place.
struct full_case {
  const char* name;
  rlim_t limit;
  std::vector<std::size_t> documents;
};
void PrintTo(const full_case& c, std::ostream* os) {
  *os << c.name;
}

class SetFolderFull : public ::testing::TestWithParam<full_case> {};

TEST_P(SetFolderFull, SaysItOnceAndLeavesNothing) {
  const full_case& c = GetParam();
  scratch_dir dir;
  std::string captured = utf8(dir / "stdout");
  std::string folder = utf8(dir / "set" / "out");
  fs::create_directory(dir / "set");
  std::fflush(stdout);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::FILE* to = std::freopen(captured.c_str(), "w", stdout);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{c.limit, c.limit};
    if (to == nullptr || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(100);
    int failures = 0;
    bool failed = false;
    {
      set_folder_writer writer;
      if (!writer.open(folder, true)) ::_exit(101);
      for (std::size_t i = 0; i < c.documents.size(); ++i) {
        std::string document = every_byte_value(c.documents[i]);
        manifest_workbook r = record("SCOTT", "w" + std::to_string(i));
        if (!writer.add(r, bytes_of(document), document.size())) {
          ++failures;
          failed = true;
        } else if (failed) {
          ::_exit(102);  // a call after the failure succeeded
        }
      }
      if (writer.commit()) ::_exit(103);
      for (const message& m : writer.problems()) std::fputs(m.text.c_str(), stdout);
    }
    std::fflush(stdout);
    ::_exit(failures > 0 ? 0 : 104);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(dir / "stdout"), "The output file could not be written\n");
  EXPECT_TRUE(names_in(dir / "set").empty());
}

INSTANTIATE_TEST_SUITE_P(Writes, SetFolderFull,
                         ::testing::Values(full_case{"InADocument", 8192, {3000, 9000, 10}},
                                           full_case{"InTheManifest", 600,
                                                     std::vector<std::size_t>(20, 10)}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eulcp::testing
