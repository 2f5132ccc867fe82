// What others on the machine can learn of a password while eulcp runs: the command line shows
// asterisks in its place, and while the process holds one, no process of the same user may read
// its memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "background_run_posix.h"
#include "oracle_standin.h"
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
// the same user while the process is dumpable.
bool memory_holds(pid_t pid, std::string_view text) {
  std::string maps = read_file("/proc/" + std::to_string(pid) + "/maps");
  int memory = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
  if (memory < 0) throw std::runtime_error("the memory cannot be read");
  bool found = false;
  std::istringstream lines(maps);
  for (std::string line; !found && std::getline(lines, line);) {
    unsigned long long from = 0, to = 0;
    char mode[5] = {};
    if (std::sscanf(line.c_str(), "%llx-%llx %4s", &from, &to, mode) != 3 || mode[0] != 'r')
      continue;
    std::string bytes(to - from, '\0');
    ssize_t n = ::pread(memory, bytes.data(), bytes.size(), static_cast<off_t>(from));
    if (n > 0)
      found = std::string_view(bytes.data(), static_cast<std::size_t>(n)).find(text) !=
              std::string_view::npos;
  }
  ::close(memory);
  return found;
}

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
    for (std::string_view password : {"tiger", "p@ss/w"})
      EXPECT_EQ(memory_holds(run.pid(), password), password == c.holds) << password;
    run.send(SIGKILL);
    run.wait();
  }
}

}  // namespace
}  // namespace eulcp::testing
