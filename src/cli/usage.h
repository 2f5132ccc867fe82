// The texts that answer a command line: the short usage, the long help, the refusals and the
// version.
#pragma once

#include <string_view>

namespace eulcp {

void print_usage(const char* program_path);
void print_help();
void print_value_too_long(std::string_view key, int capacity);
void print_version();

}  // namespace eulcp
