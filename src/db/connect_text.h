// The split of a connect text USER/PASSWORD@IDENTIFIER, as Oracle's own tools split it.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace eulcp {

struct connect_parts {
  std::string_view user;
  std::string_view password;    // without its quotes when it was written in double quotes
  std::string_view identifier;  // empty when the text has no '@'
  bool has_identifier = false;
  // A '/' comes before the identifier: the text names a password, which may be empty.
  bool names_password = false;
  // "/" and "/@identifier": the operating system account or a wallet vouches for the session.
  bool external = false;
};

connect_parts split_connect_text(std::string_view text);

// The name that the connect messages show: the text before the first '/', or the whole text.
std::string_view connect_user_name(std::string_view text);

// Where the password lies in a connect text, without its quotes; a count of 0 when there is none.
struct text_part {
  std::size_t from = 0;
  std::size_t count = 0;
};
text_part password_part(std::string_view text);

// Wipes the password of a connect text where it lies; the rest, the user name with it, stays as
// it was, so the messages still show the same name.
void wipe_password(std::span<char> text);

inline constexpr std::string_view embedded_prefix = "sqlite:";

}  // namespace eulcp
