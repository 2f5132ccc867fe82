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
  std::atomic<bool> settled{false};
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
      if (s.noticed.load()) return;
      for (session* open : s.open) open->interrupt();
    }
    std::this_thread::sleep_for(break_again);
  }
}

int notice() {
  state& s = the_state();
  if (s.settled.load()) return 0;
  int signal = platform::interrupt_received();
  if (signal != 0 && !s.noticed.load()) {
    std::lock_guard lock(s.guard);  // lets a round of breaks finish first
    s.noticed.store(true);
  }
  return signal;
}

void settle() {
  state& s = the_state();
  std::lock_guard lock(s.guard);  // lets a round of breaks finish first
  s.settled.store(true);
  s.noticed.store(true);  // no more breaks
}

bool pending() {
  return !the_state().settled.load() && platform::interrupt_received() != 0;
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
