// SHA-256 digests as the manifests write them.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace eulcp {

// The bytes as lower-case hex, two digits each.
std::string hex_of(std::span<const unsigned char> bytes);

// The lower-case hex SHA-256 of the bytes; false when the platform's library failed.
bool sha256_hex(const unsigned char* bytes, std::size_t count, std::string& hex);

}  // namespace eulcp
