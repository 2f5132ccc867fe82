/*
 * Starts a program with posix_spawnp, its output sent to a log file, waits for that child with
 * wait4, and builds the result from two clock readings and the child's rusage. The file actions
 * are prepared before the clock starts, so their setup is not timed. Every failure returns an
 * empty optional and leaves its reason in `error`.
 */
#include "process_measure.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace eulcp::bench {
namespace {

class file_actions {
 public:
  file_actions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
  ~file_actions() {
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  file_actions(const file_actions&) = delete;
  file_actions& operator=(const file_actions&) = delete;

  // The child carries these actions out in the order they are added: 1 must already be the log
  // when it is copied to 2. Sharing one open file keeps the two streams from overwriting each
  // other.
  bool redirect_output(const std::string& path) {
    return ok_ &&
           posix_spawn_file_actions_addopen(&actions_, 1, path.c_str(),
                                            O_WRONLY | O_CREAT | O_TRUNC, 0644) == 0 &&
           posix_spawn_file_actions_adddup2(&actions_, 1, 2) == 0;
  }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

}  // namespace

std::optional<measurement> measure_process(const std::vector<std::string>& argv,
                                           const std::string& log_path, std::string& error) {
  if (argv.empty()) {
    error = "no program to run";
    return std::nullopt;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // posix_spawnp finds the end of the arguments by this null.
  args.push_back(nullptr);

  file_actions actions;
  if (!actions.redirect_output(log_path)) {
    error = "cannot set up the output of the child";
    return std::nullopt;
  }

  // posix_spawn (a vfork underneath) keeps the runner's own memory out of the child's peak.
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], actions.get(), nullptr, args.data(), environ);
  if (rc != 0) {
    error = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
    return std::nullopt;
  }
  int wait_status = 0;
  rusage usage{};
  pid_t reaped;
  // A signal can interrupt the wait while the child still runs, so EINTR means waiting again.
  while ((reaped = wait4(pid, &wait_status, 0, &usage)) < 0 && errno == EINTR) {
  }
  auto end = std::chrono::steady_clock::now();
  if (reaped != pid) {
    error = std::string("cannot wait for ") + argv[0] + ": " + std::strerror(errno);
    return std::nullopt;
  }

  measurement m;
  m.wall_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
  m.max_rss_kib = usage.ru_maxrss;
  // A child killed by signal 9 gives 137; one that exits with 3 gives 3.
  m.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return m;
}

}  // namespace eulcp::bench
