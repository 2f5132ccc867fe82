#pragma once

#include <cstdint>
#include <string>

#include "transfer/report.h"

namespace eulcp {

// The size recorded in the file's status; 0, with the perror line added to `problems`, when the
// status cannot be read.
std::int64_t file_size(const std::string& path, report& problems);

}  // namespace eulcp
