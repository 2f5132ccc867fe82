// A set's nullable numbers (batch, element state, NOTM) as the row carries them, decimal text
// that is empty for NULL, and as a manifest holds them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/host_types.h"

namespace eulcp {

// The number a text holds; none for an empty text (NULL) or one that is no whole number.
std::optional<std::int64_t> number_of_text(std::string_view text);

// The text of a number, empty for none.
void set_number_text(varchar<20>& text, const std::optional<std::int64_t>& number);

}  // namespace eulcp
