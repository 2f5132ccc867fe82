#include "db/interruption.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "db/session.h"
#include "platform/platform.h"

namespace eulcp::interruption {
namespace {

// The signal itself is the platform's record, made before the reaction runs.
struct state {
  std::atomic<bool> noticed{false};
  std::atomic<bool> committing{false};  // a commit has been sent
  std::mutex guard;  // held while the sessions are broken, and while the list changes
  std::vector<session*> open;
};

// Never destroyed: the watcher may still be breaking when the process ends.
state& the_state() {
  static state& s = *new state;
  return s;
}

// A call that begins just after a break does not see it, so the breaks go on until the run has
// noticed; between two of them a call begins and is broken.
constexpr auto break_again = std::chrono::milliseconds(50);

}  // namespace

void react(int) {
  state& s = the_state();
  for (;;) {
    {
      std::lock_guard lock(s.guard);
      if (s.noticed.load() || s.committing.load()) return;
      for (session* open : s.open) open->interrupt();
    }
    std::this_thread::sleep_for(break_again);
  }
}

int notice() {
  state& s = the_state();
  if (s.committing.load()) return 0;
  int signal = platform::interrupt_received();
  if (signal != 0 && !s.noticed.load()) {
    std::lock_guard lock(s.guard);  // lets a round of breaks finish first
    s.noticed.store(true);
  }
  return signal;
}

bool pending() {
  return !the_state().committing.load() && platform::interrupt_received() != 0;
}

bool commit_begins() {
  state& s = the_state();
  if (s.committing.load()) return true;
  {
    std::lock_guard lock(s.guard);  // no round of breaks begins after this
    s.committing.store(true);
  }
  // The signal is recorded before its reaction runs: one recorded by now came before the commit.
  if (platform::interrupt_received() == 0) return true;
  s.committing.store(false);
  return false;
}

void watch(session& opened) {
  state& s = the_state();
  std::lock_guard lock(s.guard);
  s.open.push_back(&opened);
}

void forget(session& closing) {
  state& s = the_state();
  std::lock_guard lock(s.guard);
  std::erase(s.open, &closing);
}

}  // namespace eulcp::interruption
