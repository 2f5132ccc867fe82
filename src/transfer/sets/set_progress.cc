#include "transfer/sets/set_progress.h"

#include <algorithm>

#include "transfer/text/terminal_text.h"

namespace eulcp {
namespace {

constexpr auto redraw_every = std::chrono::milliseconds(100);
constexpr std::size_t usual_columns = 80;  // a terminal that tells no width

}  // namespace

std::string progress_text(std::size_t done, std::size_t total, std::int64_t bytes,
                          std::string_view name, std::size_t columns) {
  std::string text = std::to_string(done);
  text.append(" of ").append(std::to_string(total)).append(" workbooks, ");
  text.append(std::to_string(bytes)).append(" bytes");
  if (!name.empty()) text.append(": ").append(name);
  // A character in the last column would leave the cursor waiting to wrap on some terminals.
  return shown_within(text, columns > 1 ? columns - 1 : 0);
}

set_progress::set_progress(const progress_terminal& terminal, std::size_t total)
    : terminal_(terminal),
      shown_(terminal.shown),
      share_line_(terminal.shares_line),
      total_(total) {}

// Asked at each draw: the person may have made the window narrower.
std::size_t set_progress::line_columns() const {
  std::size_t columns = terminal_.columns();
  return columns != 0 ? columns : usual_columns;
}

std::string set_progress::blank() const {
  std::string blank(std::min(drawn_, line_columns() - 1) + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  return blank;
}

set_progress::~set_progress() {
  clear();
}

void set_progress::begin(std::string_view name) {
  name_ = name;
  draw(false);
}

void set_progress::done(std::int64_t bytes) {
  ++done_;
  bytes_ += bytes;
  draw(done_ == total_);
}

void set_progress::make_room() {
  if (share_line_) clear();
}

void set_progress::clear() {
  if (!shown_ || drawn_ == 0) return;
  terminal_.write(blank());
  drawn_ = 0;
}

void set_progress::clear_into(report& problems) {
  if (!shown_ || drawn_ == 0) return;
  problems.push_back({message::stream::errors, blank()});
  drawn_ = 0;
}

void set_progress::draw(bool now) {
  if (!shown_) return;
  auto at = std::chrono::steady_clock::now();
  bool drawn_before = last_ != std::chrono::steady_clock::time_point{};
  if (!now && drawn_before && at - last_ < redraw_every) return;
  last_ = at;
  std::size_t columns = line_columns();
  std::string text = progress_text(done_, total_, bytes_, name_, columns);
  std::size_t width = display_width(text);
  // What an earlier line left is blanked, though never past the line's room.
  std::size_t covered = std::max(width, std::min(drawn_, columns - 1));
  std::string line(1, '\r');
  line.append(text);
  line.append(covered - width, ' ');
  terminal_.write(line);
  drawn_ = covered;
}

}  // namespace eulcp
