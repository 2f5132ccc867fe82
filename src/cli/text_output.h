// The program's texts for people, on standard output or standard error: each goes out whole
// through the platform, which hands a console its characters and a file or a pipe its bytes.
#pragma once

#include <cstdio>
#include <string_view>

namespace eulcp {

void print_text(std::FILE* stream, std::string_view text);

// printf's formatting, then print_text.
__attribute__((format(gnu_printf, 2, 3))) void print_formatted(std::FILE* stream,
                                                               const char* format, ...);

}  // namespace eulcp
