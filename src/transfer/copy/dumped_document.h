// What a dump wrote, for the load of the same run (action=both).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace eulcp {

// Its length and SHA-256, taken piece by piece as it went into the file; and, where the dump went
// straight into a pipe or a device, which cannot be read again, its bytes.
struct dumped_document {
  std::int64_t length = 0;
  std::array<unsigned char, 32> sha256{};
  bool written_directly = false;
  std::vector<unsigned char> bytes;
};

}  // namespace eulcp
