// What the client's communications area says of an outcome that the program tells apart.
#pragma once

#include <cstdint>

namespace eulcp {

inline constexpr std::int32_t sqlcode_no_row = 1403;

}  // namespace eulcp
