// What the lower layers say while the run goes on, handed down by the run that owns the streams:
// they word each line and the run writes it, so nothing below the run prints.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "transfer/report.h"

namespace eulcp {

// The terminal that a set's progress line is drawn on.
struct progress_terminal {
  bool shown = false;        // standard error is a terminal
  bool shares_line = false;  // and standard output is that terminal too
  // Asked at each draw, 0 when the terminal tells none: the window may have been made narrower.
  std::function<std::size_t()> columns = [] { return std::size_t{0}; };
  // Onto standard error, behind what standard output holds.
  std::function<void(std::string_view)> write = [](std::string_view) {};
};

// What is said once the work is kept (committed, renamed into place): a failure to say it, such
// as no memory for the line, changes nothing of what was done, and the run still ends as done.
template <class Say>
void say_once_kept(Say&& say) noexcept {
  try {
    say();
  } catch (...) {
  }
}

struct run_output {
  std::function<void(const message&)> say = [](const message&) {};
  // What was said goes out now: a document written to the same file follows it.
  std::function<void()> flush = [] {};
  // Whether everything said on standard output reached it; flushes it first when asked.
  std::function<bool(bool flush)> data_written = [](bool) { return true; };
  progress_terminal progress;
};

}  // namespace eulcp
