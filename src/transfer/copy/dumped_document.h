// What a dump wrote, for the load of the same run (action=both).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/files.h"

namespace eulcp {

// Its length and SHA-256, taken piece by piece as it went into the file, and the file itself,
// kept readable through the descriptor it was written with; where the platform cannot keep it, or
// the dump went straight into a pipe or a device, its bytes.
struct dumped_document {
  std::int64_t length = 0;
  std::array<unsigned char, 32> sha256{};
  platform::written_file file;
  bool in_memory = false;
  std::vector<unsigned char> bytes;
};

}  // namespace eulcp
