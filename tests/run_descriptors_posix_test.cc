// The run's own descriptors as file=: the interrupt pipe that it opens itself is never written
// into, and a load never reads what the run itself writes (its standard output on a terminal would
// be waited on for ever); a descriptor the run was given is written as before.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal_run_posix.h"
#include "test_support.h"
#include "test_support_posix.h"

namespace eulcp::testing {
namespace {

struct one_workbook {
  one_workbook() {
    euls.source().add_user(1, "SCOTT");
    euls.source().add_v4_document(10, "Sales", 1, "the workbook");
    euls.target().add_user(7, "SCOTT");
  }
  std::vector<std::string> args(const std::string& action, const std::string& file) const {
    std::vector<std::string> a{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                               "workbook=Sales", "toschema=SCOTT", "file=" + file,
                               "action=" + action};
    if (action != "dump") a.push_back("touser=" + sqlite_connect_text("blake", "pw", "dst.db"));
    return a;
  }
  process_options options() const {
    process_options o;
    o.working_directory = euls.folder();
    return o;
  }
  eul_pair euls{eul_version::v4};
};

// Given standard input, output and error alone, the program's 3 and 4 are the pipe that it makes
// to hear of interrupts.
TEST(RunDescriptors, TheRunsOwnPipeIsAnEulOfTheRun) {
  one_workbook setup;
  for (const char* action : {"dump", "both"}) {
    for (const char* file : {"/proc/self/fd/4", "/dev/fd/4", "/proc/thread-self/fd/3"}) {
      SCOPED_TRACE(std::string(action) + " " + file);
      process_result r = run_eulcp_prepared(setup.args(action, file), setup.options(), [] {
        for (int fd = 3; fd < 1024; ++fd) ::close(fd);
      });
      EXPECT_EQ(r.status, 1) << r.out;
      EXPECT_TRUE(
          r.out.ends_with("The output file " + std::string(file) + " is an EUL of this run\n"))
          << r.out;
      EXPECT_EQ(setup.euls.target().scalar("select count(*) from EUL4_DOCUMENTS"), "0");
    }
  }
}

// Standard output on a terminal reads what is typed there: a load of it would wait for ever.
TEST(RunDescriptors, ALoadNeverReadsTheRunsOwnOutput) {
  one_workbook setup;
  for (const char* file : {"/dev/stdout", "/dev/stderr", "/proc/self/fd/1", "/dev/fd/2"}) {
    SCOPED_TRACE(file);
    terminal_run run(setup.args("load", file), setup.options(), false,
                     terminal_run::errors_to::terminal, 0, true);
    std::string refusal = "The output file " + std::string(file) + " is an EUL of this run\r\n";
    ASSERT_TRUE(run.wait_for(refusal)) << run.shown();
    process_result r = run.wait();
    EXPECT_EQ(r.status, 1) << run.shown();
    EXPECT_EQ(setup.euls.target().scalar("select count(*) from EUL4_DOCUMENTS"), "0");
  }
}

// A descriptor that whoever started the program handed down to it (as a shell's >(...) does) is
// the caller's: the dump writes there.
TEST(RunDescriptors, ADescriptorTheRunWasGivenIsWritten) {
  one_workbook setup;
  std::string given = (setup.euls / "given").string();
  process_result r = run_eulcp_prepared(setup.args("dump", "/dev/fd/7"), setup.options(), [&] {
    int fd = ::open(given.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) ::dup2(fd, 7);
  });
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(read_file(setup.euls / "given"), "the workbook");
}

}  // namespace
}  // namespace eulcp::testing
