#include "transfer/text/formatted_text.h"

#include <array>
#include <cstdio>

namespace eulcp {

std::string formatted_from(const char* format, std::va_list args) {
  std::va_list again;
  va_copy(again, args);
  std::array<char, 512> room;  // enough for every message but those of long names
  int n = std::vsnprintf(room.data(), room.size(), format, args);
  std::string text;
  if (n >= 0 && static_cast<std::size_t>(n) < room.size()) {
    text.assign(room.data(), static_cast<std::size_t>(n));
  } else if (n >= 0) {
    text.assign(static_cast<std::size_t>(n), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  return text;
}

std::string formatted(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = formatted_from(format, args);
  va_end(args);
  return text;
}

}  // namespace eulcp
