// The split of a connect text USER/PASSWORD@IDENTIFIER, as Oracle's own tools split it.
#pragma once

#include <string_view>

namespace eulcp {

struct connect_parts {
  std::string_view user;
  std::string_view password;    // without its quotes when it was written in double quotes
  std::string_view identifier;  // empty when the text has no '@'
  bool has_identifier = false;
  // "/" and "/@identifier": the operating system account or a wallet vouches for the session.
  bool external = false;
};

connect_parts split_connect_text(std::string_view text);

// The name that the connect messages show: the text before the first '/', or the whole text.
std::string_view connect_user_name(std::string_view text);

inline constexpr std::string_view embedded_prefix = "sqlite:";

}  // namespace eulcp
