#include "engines/password_prompt.h"

namespace eulcp {

bool asks_for_password(const connect_parts& parts) {
  return !parts.names_password && !parts.user.empty();
}

std::string password_prompt(std::string_view connect_text) {
  return "Password for " + std::string(connect_text) + ": ";
}

}  // namespace eulcp
