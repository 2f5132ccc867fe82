// One run of a program as a child process: its wall time and its peak resident memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eulcp::bench {

struct measurement {
  std::int64_t wall_ns = 0;  // from just before the spawn until the child has been reaped
  long max_rss_kib = 0;      // the child's peak resident set, as wait4 reports it
  int status = 0;            // the exit status, or 128 + the signal that ended it
};

// Runs argv[0] (looked up in PATH) with its standard output and error going to `log_path`.
// Nothing when the child could not be started; `error` then says why.
std::optional<measurement> measure_process(const std::vector<std::string>& argv,
                                           const std::string& log_path, std::string& error);

}  // namespace eulcp::bench
