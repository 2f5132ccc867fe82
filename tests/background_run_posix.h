// The program started in the background, for the tests that signal it while it runs. POSIX only:
// included by *_posix_test.cc files alone.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "prepared_exec_posix.h"
#include "test_support.h"

namespace eulcp::testing {

class background_run {
 public:
  using clock = std::chrono::steady_clock;

  // `prepare` runs in the child just before the program starts. The child takes every interrupt
  // as a program started from a terminal does, whatever the test's own process ignores.
  background_run(const std::vector<std::string>& args, const process_options& options = {},
                 const std::function<void()>& prepare = nullptr) {
    std::vector<std::string> all{program_path(options)};
    all.insert(all.end(), args.begin(), args.end());
    prepared_exec program(all, options.environment);
    const std::string out_path = (capture_ / "stdout").string();
    const std::string err_path = (capture_ / "stderr").string();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int in = ::open("/dev/null", O_RDONLY);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      if (!options.working_directory.empty() && ::chdir(options.working_directory.c_str()) != 0)
        ::_exit(126);
      for (int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
      if (prepare) prepare();
      program.exec();
    }
    started_ = clock::now();
  }
  ~background_run() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      reap();
    }
  }
  background_run(const background_run&) = delete;
  background_run& operator=(const background_run&) = delete;

  pid_t pid() const { return pid_; }

  void send(int signal_number) {
    signalled_ = clock::now();
    ::kill(pid_, signal_number);
  }

  // Waits for the end; the status is 128 + the signal when a signal ended the process.
  process_result wait() {
    reap();
    process_result r;
    r.status = WIFEXITED(raw_status_) ? WEXITSTATUS(raw_status_) : 128 + WTERMSIG(raw_status_);
    r.out = read_file(capture_ / "stdout");
    r.err = read_file(capture_ / "stderr");
    return r;
  }
  // Whether the program has ended, without waiting for it.
  bool ended() {
    if (!reaped_ && ::waitpid(pid_, &raw_status_, WNOHANG) == pid_) {
      ended_ = clock::now();
      reaped_ = true;
    }
    return reaped_;
  }
  // Whether a signal ended the process, rather than the program itself.
  bool died_of_signal() const { return reaped_ && WIFSIGNALED(raw_status_); }
  // From the signal sent to the end of the process.
  clock::duration since_signal() const { return ended_ - signalled_; }
  clock::duration since_start() const { return ended_ - started_; }

 private:
  void reap() {
    if (reaped_) return;
    while (::waitpid(pid_, &raw_status_, 0) < 0 && errno == EINTR) {
    }
    ended_ = clock::now();
    reaped_ = true;
  }

  scratch_dir capture_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int raw_status_ = 0;
  clock::time_point started_;
  clock::time_point signalled_;
  clock::time_point ended_;
};

// The seed of a test's random choices, from EULCP_TEST_SEED when it is set, so that a failure
// can be replayed.
inline unsigned test_seed() {
  const char* given = std::getenv("EULCP_TEST_SEED");
  return given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
                          : std::random_device{}();
}

inline std::string signal_name(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGKILL:
      return "SIGKILL";
  }
  return std::to_string(signal_number);
}

inline bool has_line_ending(const std::vector<std::string>& lines, std::string_view end) {
  for (const std::string& line : lines)
    if (line.ends_with(end)) return true;
  return false;
}

// Waits (at most ten seconds) until the stand-in `client` holds a call of the run in a "block"
// rule; false when none came.
template <typename client_type>
bool wait_until_blocked(const client_type& client) {
  for (int i = 0; i < 1000; ++i) {
    if (has_line_ending(client.calls(), " blocks")) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

inline double milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace eulcp::testing
