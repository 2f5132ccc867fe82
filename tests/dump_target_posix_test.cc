// The dump's target on POSIX systems: permissions, links, unwritable folders, pipes, devices and
// the file size limit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "test_support_posix.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view dumping = "\nDumping Worksheet\n\n";
constexpr std::string_view not_written = "The output file could not be written\n";
const std::vector<std::string> only_eul_and_file{"src.db", "wb"};

// SCOTT's workbook Sales in a version 4 EUL; the program runs in the EUL's folder.
struct dump_run {
  scratch_dir dir;
  eul_file eul{dir / "src.db", eul_version::v4};

  explicit dump_run(std::string_view document) {
    eul.add_user(1, "SCOTT");
    eul.add_v4_document(10, "Sales", 1, document);
  }

  std::vector<std::string> args(const std::string& file) const {
    return {"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"), "workbook=Sales",
            "toschema=SCOTT", "file=" + file, "action=dump"};
  }
  process_options options() const {
    process_options o;
    o.working_directory = dir.path();
    return o;
  }
  process_result dump(const std::string& file = "wb") const {
    return run_eulcp(args(file), options());
  }
  process_result dump_prepared(const std::function<void()>& prepare) const {
    return run_eulcp_prepared(args("wb"), options(), prepare);
  }
};

fs::perms permissions_of(const fs::path& p) {
  return fs::symlink_status(p).permissions() & fs::perms::mask;
}

TEST(DumpFile, ReplacesAnExistingFileAndKeepsItsPermissions) {
  std::string document = every_byte_value(4097);
  dump_run run(document);
  write_file(run.dir / "wb", every_byte_value(10000));
  fs::permissions(run.dir / "wb",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  process_result r = run.dump();

  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, dumping), "");
  EXPECT_TRUE(read_file(run.dir / "wb") == document);
  EXPECT_EQ(permissions_of(run.dir / "wb"),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(names_in(run.dir.path()), only_eul_and_file);
}

TEST(DumpFile, NewFileTakesThePermissionsOfThePlainCreate) {
  dump_run run("doc");
  process_result r = run.dump_prepared([] { ::umask(027); });
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(read_file(run.dir / "wb"), "doc");
  EXPECT_EQ(permissions_of(run.dir / "wb"),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(DumpFile, WritesThroughALinkAndKeepsTheLink) {
  dump_run run("doc");
  fs::create_directory(run.dir / "elsewhere");
  write_file(run.dir / "elsewhere" / "real", "an older workbook");
  fs::create_symlink("elsewhere/real", run.dir / "wb");

  process_result r = run.dump();

  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::is_symlink(run.dir / "wb"));
  EXPECT_EQ(read_file(run.dir / "elsewhere" / "real"), "doc");
  EXPECT_EQ(names_in(run.dir / "elsewhere"), std::vector<std::string>{"real"});
}

// Whether a program from which drop_permission_override() took its powers can create files in
// the folder; a root that keeps them there anyway cannot test an unwritable folder.
bool writable_without_override(const fs::path& folder) {
  fs::path probe = folder / "probe";
  run_program_prepared({"/bin/sh", "-c", "echo > '" + probe.string() + "'"}, {},
                       drop_permission_override);
  std::error_code ec;
  return fs::remove(probe, ec);
}

class DumpUnwritableFolder : public ::testing::TestWithParam<const char*> {};

// A source without tables: any statement that ran would report "no such table".
TEST_P(DumpUnwritableFolder, RunsNoStatementAndCreatesNothing) {
  scratch_dir dir;
  write_file(dir / "src.db", "");
  fs::create_directory(dir / "folder");
  fs::create_directory(dir / "locked");
  write_file(dir / "locked" / "old", "an older workbook");
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  std::string path = GetParam();
  if (path.starts_with("locked/") && writable_without_override(dir / "locked"))
    GTEST_SKIP() << "the unwritable folder is writable here";
  std::vector<std::string> before = tree(dir.path());
  process_options options;
  options.working_directory = dir.path();

  process_result r =
      run_eulcp_prepared({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                          "workbook=Sales", "toschema=SCOTT", "file=" + path, "action=dump"},
                         options, drop_permission_override);

  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, dumping), "The output file was not opened\n");
  // Which file, and the system's reason, beside it.
  EXPECT_EQ(r.err, path + ": Permission denied\n");
  EXPECT_EQ(tree(dir.path()), before);
}

// A set's folder below a folder that cannot be searched, or one that cannot be listed: not "not
// empty", but why it could not be made.
TEST(SetDumpUnreadableFolder, SaysWhyItCouldNotBeMade) {
  scratch_dir dir;
  {
    eul_file eul(dir / "src.db", eul_version::v4);
    eul.add_user(1, "SCOTT");
    eul.add_v4_document(10, "Sales", 1, "doc");
  }
  fs::create_directories(dir / "locked" / "out");
  fs::create_directory(dir / "unlisted");
  write_file(dir / "unlisted" / "inside", "");
  fs::permissions(dir / "locked", fs::perms::owner_read);
  fs::permissions(dir / "unlisted", fs::perms::owner_write | fs::perms::owner_exec);
  if (writable_without_override(dir / "locked")) {
    fs::permissions(dir / "locked", fs::perms::owner_all);
    GTEST_SKIP() << "the locked folder is open here";
  }
  process_options options;
  options.working_directory = dir.path();
  for (const char* folder : {"locked/out", "unlisted"}) {
    SCOPED_TRACE(folder);
    process_result r =
        run_eulcp_prepared({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                            "action=dump", "-all", std::string("file=") + folder},
                           options, drop_permission_override);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(text_after(r.out, dumping), std::string("The output folder ") + folder +
                                              " could not be made: Permission denied\n"
                                              "The folder was not written: no workbook was "
                                              "dumped\n");
  }
  fs::permissions(dir / "locked", fs::perms::owner_all);
  fs::permissions(dir / "unlisted", fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(Paths, DumpUnwritableFolder, ::testing::Values("locked/wb", "locked/old"),
                         [](const auto& info) {
                           std::string name;
                           for (char c : std::string(info.param))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name.empty() ? std::string("Empty") : name;
                         });

TEST(DumpFile, ReportsAFullDevice) {
  dump_run run(every_byte_value(4097));
  process_result r = run.dump("/dev/full");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, dumping), not_written);
  EXPECT_EQ(names_in(run.dir.path()), std::vector<std::string>{"src.db"});
}

TEST(DumpFile, WritesIntoANamedPipe) {
  std::string document = every_byte_value(100000);  // more than a pipe holds at once
  dump_run run(document);
  fs::path fifo = run.dir / "wb";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The test's own writer end keeps the reader from seeing an end before the program opens.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  int own_writer = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(reader, 0);
  ASSERT_GE(own_writer, 0);
  ::fcntl(reader, F_SETFL, 0);
  std::string received;
  std::thread drain([&] {
    char chunk[8192];
    ssize_t n;
    while ((n = ::read(reader, chunk, sizeof chunk)) > 0)
      received.append(chunk, static_cast<std::size_t>(n));
  });

  process_result r = run.dump();
  ::close(own_writer);
  drain.join();
  ::close(reader);

  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, dumping), "");
  EXPECT_TRUE(received == document) << received.size() << " bytes received";
  EXPECT_EQ(names_in(run.dir.path()), only_eul_and_file);
}

TEST(DumpFile, WritesToStandardOutputWhenItIsAPipe) {
  std::string document = every_byte_value(100000);
  dump_run run(document);
  process_result messages = run.dump();  // the same run into a file, for what it prints
  ASSERT_EQ(messages.status, 0) << messages.out;

  process_result r = run_eulcp_piped(run.args("/dev/stdout"), run.options());

  EXPECT_EQ(r.status, 0) << r.err;
  std::size_t at = r.out.find(document);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(r.out.substr(0, at) + r.out.substr(at + document.size()), messages.out);
}

void limit_file_size() {
  rlimit size{65536, 65536};
  ::setrlimit(RLIMIT_FSIZE, &size);
  rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
}

// Killed while writing: the file at file= holds neither the older document nor part of the new.
TEST(DumpFile, KilledWhileWritingLeavesTheFileEmpty) {
  dump_run run(every_byte_value(200000));
  write_file(run.dir / "wb", "an older workbook");
  process_result r = run.dump_prepared(limit_file_size);
  EXPECT_EQ(r.status, 128 + SIGXFSZ) << r.out;
  EXPECT_EQ(fs::file_size(run.dir / "wb"), 0u);
}

TEST(DumpFile, FailedWriteIsReportedAndLeavesNothingBeside) {
  dump_run run(every_byte_value(200000));
  write_file(run.dir / "wb", "an older workbook");
  process_result r = run.dump_prepared([] {
    limit_file_size();
    std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead
  });
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, dumping), not_written);
  EXPECT_EQ(fs::file_size(run.dir / "wb"), 0u);
  EXPECT_EQ(names_in(run.dir.path()), only_eul_and_file);
}

// ---- Names of descriptors: written through the descriptor, whatever file it has open.

struct descriptor_case {
  const char* name;
  const char* file;
  int descriptor;
};
void PrintTo(const descriptor_case& c, std::ostream* os) {
  *os << c.name;
}

class DumpIntoANamedDescriptor : public ::testing::TestWithParam<descriptor_case> {};

// A log that the descriptor appends to keeps its lines and gets the document after them.
TEST_P(DumpIntoANamedDescriptor, AppendsToTheLogItHasOpen) {
  const descriptor_case& c = GetParam();
  std::string document = every_byte_value(100000);
  dump_run run(document);
  fs::path log = run.dir / "log";
  write_file(log, "an earlier line\n");
  struct stat before {};
  ASSERT_EQ(::stat(log.c_str(), &before), 0);
  int descriptor = c.descriptor;

  process_result r = run_eulcp_prepared(run.args(c.file), run.options(), [&] {
    int fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
    ::dup2(fd, descriptor);
  });

  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::string logged = read_file(log);
  EXPECT_TRUE(logged.starts_with("an earlier line\n")) << logged.substr(0, 40);
  std::size_t at = logged.find(document);
  ASSERT_NE(at, std::string::npos) << logged.size() << " bytes in the log";
  // What the run printed on the same descriptor lies around the document, never inside it.
  std::string around = logged.substr(0, at) + logged.substr(at + document.size());
  if (descriptor == 1) {
    EXPECT_TRUE(around.ends_with(std::string(dumping))) << around;
  } else {
    EXPECT_EQ(around, "an earlier line\n");
  }
  struct stat after {};
  ASSERT_EQ(::stat(log.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the log was replaced";
  EXPECT_EQ(names_in(run.dir.path()), (std::vector<std::string>{"log", "src.db"}));
}

INSTANTIATE_TEST_SUITE_P(Names, DumpIntoANamedDescriptor,
                         ::testing::Values(descriptor_case{"DevStdout", "/dev/stdout", 1},
                                           descriptor_case{"DevStderr", "/dev/stderr", 2},
                                           descriptor_case{"DevFd", "/dev/fd/5", 5},
                                           descriptor_case{"ProcSelfFd", "/proc/self/fd/5", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DumpIntoANamedDescriptor, ThatIsNotOpenIsNotOpened) {
  dump_run run("doc");
  process_result r = run.dump("/dev/fd/250");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, dumping), "The output file was not opened\n");
  EXPECT_EQ(names_in(run.dir.path()), std::vector<std::string>{"src.db"});
}

// ---- The kernel's protections of shared sticky folders.

// A switch of the kernel set for the test's time, and set back as it was.
class kernel_switch {
 public:
  kernel_switch(std::string path, const std::string& value) : path_(std::move(path)) {
    std::FILE* f = std::fopen(path_.c_str(), "r");
    if (f == nullptr) return;
    char old[32] = {};
    bool read = std::fgets(old, sizeof old, f) != nullptr;
    std::fclose(f);
    if (!read) return;
    old_ = old;
    set_ = write(value) && current() == value;
  }
  ~kernel_switch() {
    if (!old_.empty()) write(old_);
  }
  kernel_switch(const kernel_switch&) = delete;
  kernel_switch& operator=(const kernel_switch&) = delete;
  bool is_set() const { return set_; }

 private:
  bool write(const std::string& value) const {
    std::FILE* f = std::fopen(path_.c_str(), "w");
    if (f == nullptr) return false;
    bool ok = std::fputs(value.c_str(), f) >= 0;
    return std::fclose(f) == 0 && ok;
  }
  std::string current() const {
    std::string text = read_file(path_);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  std::string path_;
  std::string old_;
  bool set_ = false;
};

constexpr uid_t other_user = 65534;

// A folder that everyone may write and only owners may delete from, as /tmp is.
fs::path shared_sticky_folder(const fs::path& in) {
  fs::path shared = in / "shared";
  fs::create_directory(shared);
  ::chmod(shared.c_str(), 01777);
  return shared;
}

TEST(DumpFile, LinkPlantedInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving the link another owner needs root";
  dump_run run("doc");
  fs::path shared = shared_sticky_folder(run.dir.path());
  write_file(run.dir / "precious", "the victim's own data");
  fs::create_symlink(run.dir / "precious", shared / "wb");
  ASSERT_EQ(::lchown((shared / "wb").c_str(), other_user, other_user), 0);
  std::vector<std::string> before = tree(run.dir.path());
  process_result r;
  {
    kernel_switch protection("/proc/sys/fs/protected_symlinks", "1");
    if (!protection.is_set()) GTEST_SKIP() << "fs.protected_symlinks cannot be set here";
    r = run.dump("shared/wb");
  }

  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, dumping),
            "The file shared/wb is a link or FIFO that another user put in a shared folder\n");
  EXPECT_EQ(read_file(run.dir / "precious"), "the victim's own data");
  EXPECT_EQ(tree(run.dir.path()), before);
}

TEST(DumpFile, OtherUsersFileInASharedFolderIsNotTaken) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving the file another owner needs root";
  dump_run run("doc");
  fs::path shared = shared_sticky_folder(run.dir.path());
  write_file(shared / "wb", "another user's workbook");
  ASSERT_EQ(::chown((shared / "wb").c_str(), other_user, other_user), 0);
  std::vector<std::string> before = tree(run.dir.path());
  process_result r;
  {
    kernel_switch protection("/proc/sys/fs/protected_regular", "1");
    if (!protection.is_set()) GTEST_SKIP() << "fs.protected_regular cannot be set here";
    r = run.dump("shared/wb");
  }

  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, dumping), "The output file was not opened\n");
  EXPECT_EQ(tree(run.dir.path()), before);
}

// ---- The permissions of the replaced file.

TEST(DumpFile, NeverCarriesSetuidSetgidOrStickyOver) {
  dump_run run("doc");
  write_file(run.dir / "wb", "an older workbook");
  ASSERT_EQ(::chmod((run.dir / "wb").c_str(), 07754), 0);

  process_result r = run.dump();

  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(read_file(run.dir / "wb"), "doc");
  struct stat st {};
  ASSERT_EQ(::stat((run.dir / "wb").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0754u);
}

// The bits were chosen for someone else's file: the new one, the running user's, gets what any
// file the user makes would.
TEST(DumpFile, OtherUsersFileGivesItsPlaceButNotItsPermissions) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving the file another owner needs root";
  dump_run run("doc");
  write_file(run.dir / "wb", "an older workbook");
  ASSERT_EQ(::chown((run.dir / "wb").c_str(), other_user, other_user), 0);
  ASSERT_EQ(::chmod((run.dir / "wb").c_str(), 0604), 0);

  process_result r = run.dump_prepared([] { ::umask(027); });

  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(read_file(run.dir / "wb"), "doc");
  struct stat st {};
  ASSERT_EQ(::stat((run.dir / "wb").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, ::geteuid());
}

// Group read was given to the file's group: the new file keeps that group, so that no other
// group gets to read it and the one that could still can.
TEST(DumpFile, KeepsTheGroupOfTheReplacedFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving the file a group of its own needs root";
  dump_run run("doc");
  write_file(run.dir / "wb", "an older workbook");
  ASSERT_EQ(::chown((run.dir / "wb").c_str(), static_cast<uid_t>(-1), other_user), 0);
  ASSERT_EQ(::chmod((run.dir / "wb").c_str(), 0640), 0);

  process_result r = run.dump();

  EXPECT_EQ(r.status, 0) << r.out;
  struct stat st {};
  ASSERT_EQ(::stat((run.dir / "wb").c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, other_user);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace eulcp::testing
