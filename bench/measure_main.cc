// measure_process LOG PROGRAM [ARG...]: runs PROGRAM with its output in LOG and prints one line,
// "WALL_NS MAX_RSS_KIB STATUS". Exits 0 when the child ran, whatever its status; 2 otherwise.
#include <cstdio>
#include <string>
#include <vector>

#include "process_measure.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s LOG PROGRAM [ARG...]\n", argv[0]);
    return 2;
  }
  std::vector<std::string> child(argv + 2, argv + argc);
  std::string error;
  auto m = eulcp::bench::measure_process(child, argv[1], error);
  if (!m) {
    std::fprintf(stderr, "measure_process: %s\n", error.c_str());
    return 2;
  }
  std::printf("%lld %ld %d\n", static_cast<long long>(m->wall_ns), m->max_rss_kib, m->status);
  return 0;
}
