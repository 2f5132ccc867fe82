// printf's formatting into a text, for the program's messages.
#pragma once

#include <cstdarg>
#include <string>

namespace eulcp {

__attribute__((format(gnu_printf, 1, 2))) std::string formatted(const char* format, ...);
__attribute__((format(gnu_printf, 1, 0))) std::string formatted_from(const char* format,
                                                                     std::va_list args);

}  // namespace eulcp
