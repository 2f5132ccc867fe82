#include "transfer/set_progress.h"

#include "db/text_output.h"
#include "platform/console.h"

namespace eulcp {
namespace {

constexpr std::size_t longest_name = 48;  // bytes of the name the line shows
constexpr auto redraw_every = std::chrono::milliseconds(100);

// A control character would move the cursor or worse; a name cut in the middle of a character
// would show a broken one.
std::string shown_name(std::string_view name) {
  std::string out;
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    out.push_back(byte < 0x20 || byte == 0x7F ? '?' : c);
  }
  if (out.size() <= longest_name) return out;
  std::size_t end = longest_name;
  while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) --end;
  out.resize(end);
  out.append("...");
  return out;
}

}  // namespace

std::string progress_text(std::size_t done, std::size_t total, std::int64_t bytes,
                          std::string_view name) {
  std::string text = std::to_string(done);
  text.append(" of ").append(std::to_string(total)).append(" workbooks, ");
  text.append(std::to_string(bytes)).append(" bytes");
  if (!name.empty()) text.append(": ").append(shown_name(name));
  return text;
}

set_progress::set_progress(std::size_t total)
    : shown_(platform::is_terminal(stderr)),
      share_line_(shown_ && platform::is_terminal(stdout)),
      total_(total) {}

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
  std::string blank(drawn_ + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  print_text(stderr, blank);
  std::fflush(stderr);
  drawn_ = 0;
}

void set_progress::draw(bool now) {
  if (!shown_) return;
  auto at = std::chrono::steady_clock::now();
  bool drawn_before = last_ != std::chrono::steady_clock::time_point{};
  if (!now && drawn_before && at - last_ < redraw_every) return;
  last_ = at;
  std::fflush(stdout);  // what standard output holds goes first
  std::string text = progress_text(done_, total_, bytes_, name_);
  std::string line(1, '\r');
  line.append(text);
  if (text.size() < drawn_) line.append(drawn_ - text.size(), ' ');
  print_text(stderr, line);
  std::fflush(stderr);
  drawn_ = text.size() > drawn_ ? text.size() : drawn_;
}

}  // namespace eulcp
