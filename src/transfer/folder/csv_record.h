// CSV as RFC 4180 writes it.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace eulcp {

// One record: the fields separated by commas and ended by CR LF. A field that holds a comma, a
// double quote, a CR or an LF is written in double quotes, each of its double quotes doubled;
// any other field is written as it is.
std::string csv_record(std::span<const std::string_view> fields);

}  // namespace eulcp
