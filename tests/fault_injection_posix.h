// Runs of the program with tests/fault_injector preloaded: one chosen call fails as the system
// would make it fail.
#pragma once

#include <filesystem>
#include <string>

#include "test_support.h"
#include "test_support_posix.h"

namespace eulcp::testing {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime owns the allocator: a preloaded malloc would hand it blocks it never
// made, so allocations fail in the normal build alone.
inline constexpr bool allocations_injectable = false;
#else
inline constexpr bool allocations_injectable = true;
#endif

// Call `at` of `family` fails with `error` (none when `at` is 0); with `count` given, the run
// writes there how many calls of the family it made.
inline void inject_fault(process_options& o, const std::string& family, long at, int error,
                         const std::filesystem::path& count = {}) {
  preload_library(o, allocations_injectable ? "fault_injector/libfault_injector.so"
                                            : "fault_injector/libfault_injector_files.so");
  o.environment["EULCP_FAULT_CALL"] = family;
  o.environment["EULCP_FAULT_AT"] = std::to_string(at);
  o.environment["EULCP_FAULT_ERRNO"] = std::to_string(error);
  if (!count.empty()) o.environment["EULCP_FAULT_COUNT"] = count.string();
}

}  // namespace eulcp::testing
