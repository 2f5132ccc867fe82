#include "transfer/folder/sha256_text.h"

#include <array>

#include "platform/digest.h"

namespace eulcp {

std::string hex_of(std::span<const unsigned char> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0x0F]);
  }
  return out;
}

bool sha256_hex(const unsigned char* bytes, std::size_t count, std::string& hex) {
  platform::sha256_digest digest;
  std::array<unsigned char, 32> value{};
  if (!digest.update(bytes, count) || !digest.finish(value)) return false;
  hex = hex_of(value);
  return true;
}

}  // namespace eulcp
