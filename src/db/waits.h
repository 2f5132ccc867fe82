// How long a run waits on what another party holds. The program's own times are in waits.cc,
// which only the program links: the test builds link shorter ones in its place, so that no test
// sits out a real wait and nothing a user sets can change them.
#pragma once

#include <chrono>

namespace eulcp {

struct wait_times {
  // For an embedded EUL that another program has locked.
  std::chrono::milliseconds lock;
  // For a round of breaks to be sent, and for a session's break before the session ends.
  std::chrono::milliseconds breaks;
};

const wait_times& run_waits();

}  // namespace eulcp
