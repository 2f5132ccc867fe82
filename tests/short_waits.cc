// The waits of the test builds: long enough for a lock or a break that ends at once, short
// enough that a test of one that never ends takes a moment.
#include "db/waits.h"

namespace eulcp {

const wait_times& run_waits() {
  static constexpr wait_times short_ones{std::chrono::milliseconds(300),
                                         std::chrono::milliseconds(500)};
  return short_ones;
}

}  // namespace eulcp
