// What others on the machine can learn of a password while eulcp runs: the command line shows
// asterisks in its place, and while the process holds one, no process of the same user may read
// its memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "background_run_posix.h"
#include "oracle_standin.h"
#include "terminal_run_posix.h"
#include "test_support.h"

namespace eulcp::testing {
namespace {

using namespace std::chrono_literals;

// The source's workbook row and a new id, so that a load gets to its target.
const std::string source_rows =
    "when select DOC_ID\nrow\nint 41\ntext Sales\ntext KEY\nint 4\nint 3\ntext type\nint 1\n"
    "text ANNA\ntext BERT\nint 9\n"
    "when EUL4_ID_SEQ\nrow\nint 1234\n";

// The arguments as the system shows them to every user, the program path left out.
std::vector<std::string> shown_arguments(pid_t pid) {
  std::string bytes = read_file("/proc/" + std::to_string(pid) + "/cmdline");
  std::vector<std::string> args;
  for (std::size_t start = 0, end = 0; (end = bytes.find('\0', start)) != std::string::npos;
       start = end + 1)
    args.push_back(bytes.substr(start, end - start));
  if (!args.empty()) args.erase(args.begin());
  return args;
}

// The power to trace any process, which root has, lets a debugger past a process that is not
// dumpable. The program is started without it, and the reader gives it up.
void give_up_tracing() {
  ::prctl(PR_CAPBSET_DROP, CAP_SYS_PTRACE, 0, 0, 0);
}

// Whether a process of the same user may read the memory of `pid`, as a debugger would: the
// kernel lets it in only while the process is dumpable.
bool memory_readable(pid_t pid) {
  std::string memory_path = "/proc/" + std::to_string(pid) + "/mem";
  pid_t reader = ::fork();
  if (reader < 0) throw std::runtime_error("fork failed");
  if (reader == 0) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) ::_exit(2);
    data[CAP_TO_INDEX(CAP_SYS_PTRACE)].effective &= ~CAP_TO_MASK(CAP_SYS_PTRACE);
    if (::syscall(SYS_capset, &header, data) != 0) ::_exit(2);
    ::_exit(::open(memory_path.c_str(), O_RDONLY) >= 0 ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(reader, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 2)
    throw std::runtime_error("the reader could not give up its power to trace");
  return WEXITSTATUS(status) == 0;
}

// Whether any readable memory of `pid` holds the text; this process may read it, as root or as
// the same user while the process is dumpable. Read a piece at a time, the pieces overlapping by
// the text's length; regions of more than a gigabyte are the address sanitizer's shadow, which
// holds no data of the program.
bool memory_holds(pid_t pid, std::string_view text) {
  std::string maps = read_file("/proc/" + std::to_string(pid) + "/maps");
  int memory = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
  if (memory < 0) throw std::runtime_error("the memory cannot be read");
  constexpr unsigned long long piece = 1 << 20;
  constexpr unsigned long long largest = 1ull << 30;
  std::string bytes(piece + text.size(), '\0');
  bool found = false;
  std::istringstream lines(maps);
  for (std::string line; !found && std::getline(lines, line);) {
    unsigned long long from = 0, to = 0;
    char mode[5] = {};
    if (std::sscanf(line.c_str(), "%llx-%llx %4s", &from, &to, mode) != 3 || mode[0] != 'r' ||
        to - from > largest)
      continue;
    for (unsigned long long at = from; !found && at < to; at += piece) {
      std::size_t want = static_cast<std::size_t>(std::min(to - at, piece + text.size()));
      ssize_t n = ::pread(memory, bytes.data(), want, static_cast<off_t>(at));
      if (n <= 0) break;
      found = std::string_view(bytes.data(), static_cast<std::size_t>(n)).find(text) !=
              std::string_view::npos;
    }
  }
  ::close(memory);
  return found;
}

// Under the address sanitizer the memory holds what its runtime keeps of the command line from
// before the program ran, and the vector registers that a new thread starts with, spilled onto
// its stack: neither is a copy the program made, and neither can it wipe them. The memory is
// searched only without it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool memory_searched = false;
#else
constexpr bool memory_searched = true;
#endif

bool blocked(const standin_client& client) {
  for (const std::string& line : client.calls())
    if (line.ends_with(" blocks")) return true;
  return false;
}

struct running_case {
  const char* name;
  std::string script;      // where the run waits
  bool load;               // a load, with a target of its own
  std::string_view holds;  // the password yet to serve its logon, if any
};

TEST(PasswordsWhileRunning, ShowAsAsterisksAndKeepTheMemoryPrivateUntilTheLastLogon) {
  const running_case cases[] = {
      {"the source's logon to come", "when attach orcl\nblock\n", false, "tiger"},
      {"the source logged on", "when upper(EU_USERNAME)\nblock\n", false, ""},
      {"the target's logon to come", source_rows + "when attach target\nblock\n", true, "p@ss/w"},
      {"the target logged on", source_rows + "when UPPER(EU_USERNAME)\nblock\n", true, ""},
  };
  for (const running_case& c : cases) {
    SCOPED_TRACE(c.name);
    standin_client client(c.script);
    write_file(client / "wb", "doc");
    std::vector<std::string> args{"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
                                  "file=" + utf8(client / "wb"),
                                  c.load ? "action=load" : "action=dump"};
    if (c.load) args.push_back("touser=blake/\"p@ss/w\"@target");
    process_options options;
    options.environment = client.environment();

    background_run run(args, options, give_up_tracing);
    for (int i = 0; i < 1000 && !blocked(client); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(blocked(client));

    std::vector<std::string> shown = args;
    shown[0] = "fromuser=scott/*****@orcl";
    if (c.load) shown.back() = "touser=blake/\"******\"@target";
    EXPECT_EQ(shown_arguments(run.pid()), shown);
    EXPECT_EQ(memory_readable(run.pid()), c.holds.empty());
    // Each password is in memory until its logon is done, and nowhere after it.
    for (std::string_view password : {"tiger", "p@ss/w"}) {
      if (memory_searched) {
        EXPECT_EQ(memory_holds(run.pid(), password), password == c.holds) << password;
      }
    }
    run.send(SIGKILL);
    run.wait();
  }
}

// ---- The password asked for on a terminal

std::vector<std::string> dump_from(const std::string& fromuser, const standin_client& client) {
  return {"fromuser=" + fromuser, "workbook=Sales", "toschema=SCOTT", "file=" + utf8(client / "wb"),
          "action=dump"};
}

bool logged(const standin_client& client, std::string_view line) {
  for (const std::string& call : client.calls())
    if (call == line) return true;
  return false;
}

TEST(PasswordPrompt, AsksOnTheTerminalWithoutEchoAndLogsOnWithWhatWasTyped) {
  standin_client client("when logon scott\npassword " + fnv1a("s3cret") +
                        "\nwhen upper(EU_USERNAME)\nblock\n");
  process_options options;
  options.environment = client.environment();
  terminal_run run(dump_from("scott@orcl", client), options);

  ASSERT_TRUE(run.wait_for("Password for scott@orcl: "));
  EXPECT_FALSE(run.echoes());
  run.type("s3cret\r");
  for (int i = 0; i < 1000 && !blocked(client); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(blocked(client)) << run.shown();

  // The typed line is not shown, only its end; the echo is back, and the password is gone from
  // memory once the logon is done.
  EXPECT_TRUE(run.wait_for("\r\n"));
  EXPECT_EQ(run.shown(), "Password for scott@orcl: \r\n");
  EXPECT_TRUE(run.echoes());
  if (memory_searched) {
    EXPECT_FALSE(memory_holds(run.pid(), "s3cret"));
  }
  EXPECT_TRUE(logged(client, "OCIAttrSet ses1 type=9 attr=23 value=<password> size=6 err1 = 0"));
  EXPECT_TRUE(logged(client, "OCISessionBegin svc1 err1 ses1 cred=1 mode=0 = 0"));
  for (const std::string& call : client.calls())
    EXPECT_EQ(call.find("s3cret"), std::string::npos) << call;
}

TEST(PasswordPrompt, AsksForEachPasswordOfALoadInTurn) {
  standin_client client(source_rows + "when logon scott\npassword " + fnv1a("s3cret") +
                        "\nwhen logon blake\npassword " + fnv1a("B1ake") +
                        "\nwhen UPPER(EU_USERNAME)\nrow\nint 77\n");
  write_file(client / "wb", "doc");
  process_options options;
  options.environment = client.environment();
  terminal_run run({"fromuser=scott@orcl", "touser=blake@target", "workbook=Sales",
                    "toschema=SCOTT", "file=" + utf8(client / "wb"), "action=load"},
                   options);

  ASSERT_TRUE(run.wait_for("Password for scott@orcl: "));
  run.type("s3cret\r");
  ASSERT_TRUE(run.wait_for("Password for blake@target: "));
  run.type("B1ake\r");
  process_result r = run.wait();

  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(run.shown(), "Password for scott@orcl: \r\nPassword for blake@target: \r\n");
  EXPECT_NE(r.out.find("Connected to EUL for UPLOAD as user: blake@target\n"), std::string::npos)
      << r.out;
}

TEST(PasswordPrompt, CtrlCEndsTheRunAsAnInterruptAndGivesTheEchoBack) {
  standin_client client("");
  process_options options;
  options.environment = client.environment();
  terminal_run run(dump_from("scott@orcl", client), options);

  ASSERT_TRUE(run.wait_for("Password for scott@orcl: "));
  run.type("\x03");
  process_result r = run.wait();

  EXPECT_EQ(r.status, 130);
  EXPECT_EQ(r.err, "Interrupted\n");
  EXPECT_EQ(r.out.find("ORACLE error"), std::string::npos) << r.out;
  EXPECT_TRUE(run.echoes());
  EXPECT_TRUE(calls_named(client.calls(), {"OCISessionBegin"}).empty());
}

TEST(PasswordPrompt, NotAskedWhereThereIsNothingToAskFor) {
  struct quiet_case {
    const char* name;
    std::string fromuser;
    bool input_from_terminal;
    std::string begin;  // how the logon went, or empty for none
  };
  const quiet_case cases[] = {
      {"a password given", "scott/tiger@orcl", true,
       "OCISessionBegin svc1 err1 ses1 cred=1 mode=0 = 0"},
      {"external authentication", "/@orcl", true,
       "OCISessionBegin svc1 err1 ses1 cred=2 mode=0 = 0"},
      {"the embedded engine", "scott@sqlite:none.db", true, ""},
      // The server refuses a logon without a password, as it always did.
      {"standard input not the terminal", "scott@orcl", false,
       "OCISessionBegin svc1 err1 ses1 cred=1 mode=0 = -1"},
  };
  for (const quiet_case& c : cases) {
    SCOPED_TRACE(c.name);
    standin_client client("");
    process_options options;
    options.environment = client.environment();
    options.working_directory = client.folder();
    terminal_run run(dump_from(c.fromuser, client), options, c.input_from_terminal);
    process_result r = run.wait();
    EXPECT_EQ(run.shown(), "");
    EXPECT_NE(r.status, 130);
    if (c.begin.empty())
      EXPECT_TRUE(client.calls().empty());
    else
      EXPECT_TRUE(logged(client, c.begin)) << c.begin;
  }
}

// Without a client to take it, no password is asked for: the run says what is missing at once.
TEST(PasswordPrompt, NotAskedWhenNoOracleClientIsFound) {
  if (machine_has_client()) GTEST_SKIP() << "an Oracle client is installed on this machine";
  scratch_dir dir;
  std::filesystem::create_directory(dir / "lib");
  process_options options;
  options.environment = {{std::string(library_path_variable()), utf8(dir / "lib")},
                         {"ORACLE_HOME", ""}};
  options.working_directory = dir.path();
  terminal_run run(
      {"fromuser=scott@orcl", "workbook=Sales", "toschema=SCOTT", "file=wb", "action=dump"},
      options);
  // A prompt would wait for its answer: the test then ends the run.
  ASSERT_FALSE(run.wait_for("Password for")) << run.shown();
  process_result r = run.wait();
  EXPECT_EQ(run.shown(), "");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("No Oracle client found: "), std::string::npos) << r.out;
}

}  // namespace
}  // namespace eulcp::testing
