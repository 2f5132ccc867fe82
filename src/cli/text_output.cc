#include "cli/text_output.h"

#include <cstdarg>

#include "platform/console.h"
#include "transfer/text/formatted_text.h"

namespace eulcp {

void print_text(std::FILE* stream, std::string_view text) {
  platform::write_text(stream, text);
}

void print_formatted(std::FILE* stream, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = formatted_from(format, args);
  va_end(args);
  print_text(stream, text);
}

}  // namespace eulcp
