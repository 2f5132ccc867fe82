// What the tests on POSIX systems alone share: a step in the child before the program starts,
// and standard output as a pipe.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {

// Like run_eulcp, with `prepare` called in the child just before the program starts: a resource
// limit or a signal disposition set there is the program's own.
process_result run_eulcp_prepared(const std::vector<std::string>& args,
                                  const process_options& options,
                                  const std::function<void()>& prepare);
// The same for any program; args[0] is its path.
process_result run_program_prepared(const std::vector<std::string>& args,
                                    const process_options& options,
                                    const std::function<void()>& prepare);
// Like run_eulcp, with standard output a pipe that is read to its end while the program runs.
process_result run_eulcp_piped(const std::vector<std::string>& args,
                               const process_options& options = {});

// Loads the library `relative` (beside the test program) into the program run with `options`
// before any other (LD_PRELOAD). The sanitizers' runtime wants to be loaded first; the library,
// loaded before it, uses none.
inline void preload_library(process_options& options, std::string_view relative) {
  options.environment["LD_PRELOAD"] = beside_test_program(relative).string();
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.environment["ASAN_OPTIONS"] =
      std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
}

// For run_eulcp_prepared: takes from a process running as root the power to write where the
// permissions forbid it. A process that is not root has no such power, and this does nothing.
void drop_permission_override();

}  // namespace eulcp::testing
