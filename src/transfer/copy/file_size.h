#pragma once

#include <cstdint>
#include <string>

namespace eulcp {

// The size recorded in the file's status; 0, with the perror line on standard error, when the
// status cannot be read.
std::int64_t file_size(const std::string& path);

}  // namespace eulcp
