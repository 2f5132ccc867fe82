#include "transfer/text/utf8_text.h"

namespace eulcp {
namespace {

bool continues(std::string_view text, std::size_t at, unsigned char low = 0x80,
               unsigned char high = 0xBF) {
  if (at >= text.size()) return false;
  auto c = static_cast<unsigned char>(text[at]);
  return c >= low && c <= high;
}

}  // namespace

utf8_character decode_utf8(std::string_view text, std::size_t i) {
  auto b = static_cast<unsigned char>(text[i]);
  auto cont = [&](std::size_t k) { return static_cast<char32_t>(text[i + k]) & 0x3F; };
  if (b < 0x80) return {b, 1, true};
  if (b >= 0xC2 && b <= 0xDF && continues(text, i + 1))
    return {(static_cast<char32_t>(b & 0x1F) << 6) | cont(1), 2, true};
  if (b >= 0xE0 && b <= 0xEF) {
    unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
    unsigned char high = b == 0xED ? 0x9F : 0xBF;
    if (continues(text, i + 1, low, high) && continues(text, i + 2))
      return {(static_cast<char32_t>(b & 0x0F) << 12) | (cont(1) << 6) | cont(2), 3, true};
  }
  if (b >= 0xF0 && b <= 0xF4) {
    unsigned char low = b == 0xF0 ? 0x90 : 0x80;
    unsigned char high = b == 0xF4 ? 0x8F : 0xBF;
    if (continues(text, i + 1, low, high) && continues(text, i + 2) && continues(text, i + 3))
      return {(static_cast<char32_t>(b & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3),
              4, true};
  }
  return {};
}

}  // namespace eulcp
