#include "db/interruption.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "db/session.h"
#include "db/waits.h"
#include "platform/signals.h"

namespace eulcp::interruption {
namespace {

// The signal itself is the platform's record, made before the reaction runs.
// The run's thread takes the lock only to change the list, never to notice: a break that hangs
// (a client whose network is gone) cannot hold up the run's report and rollback.
struct state {
  std::atomic<bool> noticed{false};
  std::atomic<bool> settled{false};
  std::atomic<bool> breaking{false};  // the round of breaks is under way
  std::timed_mutex guard;  // held while the sessions are broken, and while the list changes
  std::vector<session*> open;
  std::mutex kept_guard;
  std::vector<std::unique_ptr<session>> kept;
};

// Never destroyed: the watcher may still be breaking when the process ends.
state& the_state() {
  static state& s = *new state;
  return s;
}

// How long the run waits for a round of breaks to be sent before it rolls back, so that a break
// does not land on the rollback; one that takes longer is a client that hangs in it.
std::chrono::milliseconds breaks_sent() {
  return run_waits().breaks;
}

}  // namespace

// One break per session: a call in progress is broken, and one that begins after it is not,
// which the run's check after every call makes up for.
void react(int) {
  state& s = the_state();
  std::lock_guard lock(s.guard);  // a session stays until its break is sent
  s.breaking.store(true);
  if (!s.noticed.load())
    for (session* open : s.open) open->interrupt();
  s.breaking.store(false);
}

int notice() {
  state& s = the_state();
  if (s.settled.load()) return 0;
  int signal = platform::interrupt_received();
  if (signal != 0 && !s.noticed.exchange(true)) {
    // Either the round sees the notice and breaks nothing, or it is seen under way here.
    auto until = std::chrono::steady_clock::now() + breaks_sent();
    while (s.breaking.load() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return signal;
}

void settle() {
  state& s = the_state();
  s.settled.store(true);
  s.noticed.store(true);  // no more breaks
  // A round already under way finishes first, so that no break lands on what follows.
  auto until = std::chrono::steady_clock::now() + breaks_sent();
  while (s.breaking.load() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool pending() {
  return !the_state().settled.load() && platform::interrupt_received() != 0;
}

void watch(session& opened) {
  state& s = the_state();
  std::lock_guard lock(s.guard);
  s.open.push_back(&opened);
}

bool forget(session& closing) {
  state& s = the_state();
  std::unique_lock lock(s.guard, std::defer_lock);
  if (!lock.try_lock_for(breaks_sent())) return false;
  std::erase(s.open, &closing);
  return true;
}

void keep(std::unique_ptr<session> held) {
  state& s = the_state();
  std::lock_guard lock(s.kept_guard);
  s.kept.push_back(std::move(held));
}

}  // namespace eulcp::interruption
