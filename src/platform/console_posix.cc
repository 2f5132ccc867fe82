// The console on Linux and the other POSIX systems, where a terminal takes UTF-8 as it is.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace eulcp::platform {

std::vector<std::string> program_arguments(int argc, char** argv) {
  return {argv, argv + argc};
}

console_session::console_session() = default;
console_session::~console_session() = default;

bool is_terminal(std::FILE* stream) {
  return ::isatty(::fileno(stream)) == 1;
}

std::size_t terminal_columns(std::FILE* stream) {
  winsize size{};
  if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

// Streams carry bytes unchanged here already.
void write_unchanged(std::FILE*) {}

// A terminal takes the UTF-8 bytes themselves.
void write_text(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace eulcp::platform
