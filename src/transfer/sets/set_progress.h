// The progress of a set on standard error, when that is a terminal: one line redrawn in place,
// at most ten times a second, and cleared at the end. Anywhere else it shows nothing.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "transfer/report.h"
#include "transfer/run_output.h"

namespace eulcp {

// What the line says: "12 of 200 workbooks, 600000 bytes: NAME", the name shown as the list
// shows it (a control character as '?'), the whole in fewer columns than `columns`, so that a
// terminal never wraps it: cut after a whole character, with "..." added.
std::string progress_text(std::size_t done, std::size_t total, std::int64_t bytes,
                          std::string_view name, std::size_t columns);

class set_progress {
 public:
  set_progress(const progress_terminal& terminal, std::size_t total);
  ~set_progress();
  set_progress(const set_progress&) = delete;
  set_progress& operator=(const set_progress&) = delete;

  // The workbook now under way.
  void begin(std::string_view name);
  // It is done, with this many bytes.
  void done(std::int64_t bytes);
  // Before a line goes to standard output: where both are the terminal, the line would land in
  // the middle of the progress.
  void make_room();
  void clear();
  // Cleared where a failure is reported: the line stays on the terminal until the report's
  // lines before this point are printed.
  void clear_into(report& problems);

 private:
  void draw(bool now);
  std::size_t line_columns() const;
  std::string blank() const;

  const progress_terminal& terminal_;

  bool shown_;       // standard error is a terminal
  bool share_line_;  // and standard output is one too
  std::size_t total_;
  std::size_t done_ = 0;
  std::int64_t bytes_ = 0;
  std::string name_;
  std::size_t drawn_ = 0;  // the columns that the line takes on the terminal
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace eulcp
