// Interrupts and broken pipes on Linux and the other POSIX systems.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

#include "platform/shared_posix.h"
#include "platform/signals.h"

namespace eulcp::platform {
namespace {

// Written inside the signal handler, so lock-free; read by the file operations, which must not
// wait on a pipe past an interrupt.
std::atomic<int> first_interrupt{0};
static_assert(std::atomic<int>::is_always_lock_free);
// The handler's only other work: one byte into this pipe, which wakes the watcher.
int wake_pipe[2] = {-1, -1};

constexpr int interrupt_signals[] = {SIGINT, SIGTERM, SIGHUP};

void on_interrupt(int signal_number) {
  int saved = errno;
  int none = 0;
  if (first_interrupt.compare_exchange_strong(none, signal_number)) {
    auto byte = static_cast<unsigned char>(signal_number);
    ssize_t ignored = ::write(wake_pipe[1], &byte, 1);
    (void)ignored;
  } else if (signal_number == SIGINT) {
    // Ctrl+C again: whatever holds the run up, the administrator wants it ended now.
    restore_terminal_echo();
    ::signal(SIGINT, SIG_DFL);
    ::raise(SIGINT);
  }
  errno = saved;
}

void watch(interrupt_reaction react) {
  unsigned char byte = 0;
  for (;;) {
    ssize_t n = ::read(wake_pipe[0], &byte, 1);
    if (n == 1) {
      react(byte);
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

}  // namespace

void watch_interrupts(interrupt_reaction react) {
  if (::pipe2(wake_pipe, O_CLOEXEC) != 0) return;  // interrupts then end the process as before
  std::thread(watch, react).detach();
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : interrupt_signals) {
    struct sigaction before {};
    if (::sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

int interrupt_received() {
  return first_interrupt.load();
}

void ignore_broken_pipes() {
  ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace eulcp::platform
