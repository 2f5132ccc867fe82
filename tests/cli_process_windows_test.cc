// Standard output on Windows is text, as console programs there write it.
#include <gtest/gtest.h>

#include "test_support.h"

namespace eulcp::testing {
namespace {

TEST(CliProcessOnWindows, EveryLineOfStandardOutputEndsInCrLf) {
  process_result r = run_eulcp({"/?"});
  ASSERT_EQ(r.status, 0);
  ASSERT_NE(r.out.find("-replace"), std::string::npos) << r.out;
  std::string expected;
  for (char c : r.out) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(r.out_bytes, expected);
}

}  // namespace
}  // namespace eulcp::testing
