#include "cli/text_output.h"

#include <array>
#include <cstdarg>
#include <string>

#include "platform/console.h"

namespace eulcp {

void print_text(std::FILE* stream, std::string_view text) {
  platform::write_text(stream, text);
}

void print_formatted(std::FILE* stream, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  std::array<char, 512> room;  // enough for every message but those of long names
  int n = std::vsnprintf(room.data(), room.size(), format, args);
  va_end(args);
  if (n >= 0 && static_cast<std::size_t>(n) < room.size()) {
    print_text(stream, {room.data(), static_cast<std::size_t>(n)});
  } else if (n >= 0) {
    std::string text(static_cast<std::size_t>(n), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    print_text(stream, text);
  }
  va_end(again);
}

}  // namespace eulcp
