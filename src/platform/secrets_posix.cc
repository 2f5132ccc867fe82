// Passwords on Linux and the other POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/secrets.h"
#include "platform/shared_posix.h"
#include "platform/signals.h"

namespace eulcp::platform {
namespace {

// While a password is read: the terminal whose echo is off, and its settings before, so that a
// second Ctrl+C, which ends the process from the signal handler, gives the echo back as well.
std::atomic<int> quiet_terminal{-1};
termios terminal_before{};

}  // namespace

void restore_terminal_echo() {
  int fd = quiet_terminal.exchange(-1);
  if (fd >= 0) ::tcsetattr(fd, TCSANOW, &terminal_before);
}

void wipe(void* bytes, std::size_t count) {
  if (count > 0) ::explicit_bzero(bytes, count);
}

// The kernel shows the bytes of argv themselves as the command line; the length stays, so that
// nothing after them moves.
void hide_in_command_line(int argc, char** argv, int index, std::size_t from, std::size_t count) {
  if (index < 0 || index >= argc || argv[index] == nullptr) return;
  std::size_t length = std::strlen(argv[index]);
  if (from >= length) return;
  std::memset(argv[index] + from, '*', count < length - from ? count : length - from);
}

// A process that is not dumpable leaves no core file, and only a process with CAP_SYS_PTRACE may
// attach to it or read its memory. One started without being dumpable (set-user-ID) stays so.
dump_refusal::dump_refusal() {
  refused_ = ::prctl(PR_GET_DUMPABLE) == 1 && ::prctl(PR_SET_DUMPABLE, 0) == 0;
}

void dump_refusal::end() {
  if (refused_) ::prctl(PR_SET_DUMPABLE, 1);
  refused_ = false;
}

namespace {

bool write_text(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// One line from the terminal, a byte at a time, with a look for an interrupt between them; what
// does not fit is read and dropped. False when an interrupt came first.
bool read_line(int fd, typed_password& password) {
  std::size_t length = 0;
  char c = 0;
  for (;;) {
    if (interrupt_received() != 0) return false;
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 50) <= 0) continue;
    ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // The end of the input (Ctrl+D at the start of the line) or of the terminal ends it too.
    if (n <= 0 || c == '\n' || c == '\r') break;
    if (length < typed_password::capacity) password.data()[length++] = c;
  }
  wipe(&c, 1);
  password.set_length(length);
  return true;
}

}  // namespace

// As getpass does: on the process's terminal when it has one, else on standard input and error.
// The line discipline keeps Ctrl+C an interrupt, and the echo of the Enter key is written here.
password_answer read_password(std::string_view prompt, typed_password& password) {
  if (!::isatty(STDIN_FILENO)) return password_answer::no_terminal;
  if (interrupt_received() != 0) return password_answer::interrupted;
  int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  int in = terminal >= 0 ? terminal : STDIN_FILENO;
  int out = terminal >= 0 ? terminal : STDERR_FILENO;
  std::fflush(stdout);
  termios before{};
  bool quiet = ::tcgetattr(in, &before) == 0;
  if (quiet) {
    termios without_echo = before;
    without_echo.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    terminal_before = before;
    quiet_terminal.store(in);
    // Typed ahead of the prompt would have been shown: it is dropped.
    quiet = ::tcsetattr(in, TCSAFLUSH, &without_echo) == 0;
    if (!quiet) quiet_terminal.store(-1);
  }
  write_text(out, prompt);
  bool typed = read_line(in, password);
  if (quiet) restore_terminal_echo();
  write_text(out, "\n");
  if (terminal >= 0) ::close(terminal);
  return typed ? password_answer::typed : password_answer::interrupted;
}

}  // namespace eulcp::platform
