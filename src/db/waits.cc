#include "db/waits.h"

namespace eulcp {

const wait_times& run_waits() {
  // A lock is mostly held briefly; a break that takes longer than this is a client that hangs.
  static constexpr wait_times program{std::chrono::seconds(5), std::chrono::seconds(2)};
  return program;
}

}  // namespace eulcp
