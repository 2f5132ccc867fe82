// The program run on a pseudo-terminal, as a person at a terminal sees it. POSIX only: included
// by *_posix_test.cc files alone.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "prepared_exec_posix.h"
#include "test_support.h"

namespace eulcp::testing {

// The program on a terminal of its own: a pseudo-terminal whose other end the test holds, reading
// what the terminal shows and typing, as a person at it would. The terminal is the program's
// controlling terminal, and its standard input unless told otherwise; standard output goes to a
// file unless told to go to the terminal, and standard error too unless told to go there. A
// terminal given `columns` is that wide; else it tells no width.
class terminal_run {
 public:
  enum class errors_to { file, terminal };

  terminal_run(const std::vector<std::string>& args, const process_options& options,
               bool input_from_terminal = true, errors_to errors = errors_to::file,
               unsigned short columns = 0, bool output_to_terminal = false) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
      throw std::runtime_error("no pseudo-terminal");
    if (columns != 0) {
      winsize size{};
      size.ws_row = 24;
      size.ws_col = columns;
      if (::ioctl(master_, TIOCSWINSZ, &size) != 0) throw std::runtime_error("no terminal width");
    }
    std::string terminal = ::ptsname(master_);
    // An end of the test's own, to see the terminal's settings at any time.
    own_end_ = ::open(terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    std::vector<std::string> all{eulcp_path()};
    all.insert(all.end(), args.begin(), args.end());
    prepared_exec program(all, options.environment);
    const std::string out_path = (capture_ / "stdout").string();
    const std::string err_path = (capture_ / "stderr").string();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::setsid();
      int tty = ::open(terminal.c_str(), O_RDWR);  // a session leader's first: its terminal
      int in = input_from_terminal ? tty : ::open("/dev/null", O_RDONLY);
      int out =
          output_to_terminal ? tty : ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = errors == errors_to::terminal
                    ? tty
                    : ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      if (!options.working_directory.empty() && ::chdir(options.working_directory.c_str()) != 0)
        ::_exit(126);
      for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
      program.exec();
    }
  }
  ~terminal_run() {
    if (!reaped_) {
      ::kill(pid_, SIGKILL);
      reap(true);
    }
    ::close(own_end_);
    ::close(master_);
  }
  terminal_run(const terminal_run&) = delete;
  terminal_run& operator=(const terminal_run&) = delete;

  pid_t pid() const { return pid_; }

  // Reads what the terminal shows until it holds `text`, or the program has ended.
  bool wait_for(std::string_view text) {
    for (int i = 0; i < 1000 && shown_.find(text) == std::string::npos; ++i) {
      if (reap(false)) {
        read_shown(0);
        break;
      }
      read_shown(10);
    }
    return shown_.find(text) != std::string::npos;
  }

  void type(std::string_view keys) {
    if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      throw std::runtime_error("the terminal took no keys");
  }

  bool echoes() const {
    termios settings{};
    if (::tcgetattr(own_end_, &settings) != 0) throw std::runtime_error("no terminal settings");
    return (settings.c_lflag & ECHO) != 0;
  }

  const std::string& shown() const { return shown_; }

  process_result wait() {
    reap(true);
    read_shown(0);
    process_result r;
    r.status = WIFEXITED(raw_status_) ? WEXITSTATUS(raw_status_) : 128 + WTERMSIG(raw_status_);
    r.out = std::filesystem::exists(capture_ / "stdout") ? read_file(capture_ / "stdout")
                                                         : std::string();
    r.err = std::filesystem::exists(capture_ / "stderr") ? read_file(capture_ / "stderr")
                                                         : std::string();
    return r;
  }

 private:
  void read_shown(int wait_ms) {
    pollfd ready{master_, POLLIN, 0};
    while (::poll(&ready, 1, wait_ms) > 0) {
      char chunk[4096];
      ssize_t n = ::read(master_, chunk, sizeof chunk);
      if (n <= 0) return;
      shown_.append(chunk, static_cast<std::size_t>(n));
      wait_ms = 0;
    }
  }
  bool reap(bool block) {
    if (reaped_) return true;
    pid_t done = 0;
    while ((done = ::waitpid(pid_, &raw_status_, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    reaped_ = done == pid_;
    return reaped_;
  }

  scratch_dir capture_;
  int master_ = -1;
  int own_end_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int raw_status_ = 0;
  std::string shown_;
};

}  // namespace eulcp::testing
