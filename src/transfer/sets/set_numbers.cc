#include "transfer/sets/set_numbers.h"

#include <charconv>
#include <string>

namespace eulcp {

std::optional<std::int64_t> number_of_text(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, fault] = std::from_chars(text.data(), end, value);
  if (text.empty() || fault != std::errc() || stop != end) return std::nullopt;
  return value;
}

void set_number_text(varchar<20>& text, const std::optional<std::int64_t>& number) {
  text.assign(number ? std::to_string(*number) : std::string());  // any int64 fits in 20
}

}  // namespace eulcp
