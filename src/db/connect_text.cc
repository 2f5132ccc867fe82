#include "db/connect_text.h"

#include "platform/secrets.h"

namespace eulcp {

connect_parts split_connect_text(std::string_view text) {
  connect_parts parts;
  std::size_t slash = text.find('/');
  std::size_t at_sign = text.find('@');
  std::size_t rest = 0;  // where the search for the identifier's '@' starts
  if (slash != std::string_view::npos && (at_sign == std::string_view::npos || slash < at_sign)) {
    parts.user = text.substr(0, slash);
    parts.names_password = true;
    std::size_t p = slash + 1;
    if (p < text.size() && text[p] == '"') {
      std::size_t close = text.find('"', p + 1);
      if (close == std::string_view::npos) close = text.size();
      parts.password = text.substr(p + 1, close - p - 1);
      rest = close < text.size() ? close + 1 : text.size();
    } else {
      std::size_t end = text.find('@', p);
      if (end == std::string_view::npos) end = text.size();
      parts.password = text.substr(p, end - p);
      rest = end;
    }
  } else {
    std::size_t end = at_sign == std::string_view::npos ? text.size() : at_sign;
    parts.user = text.substr(0, end);
    rest = end;
  }
  std::size_t at = text.find('@', rest);
  if (at != std::string_view::npos) {
    parts.identifier = text.substr(at + 1);
    parts.has_identifier = true;
  }
  parts.external = parts.user.empty() && parts.password.empty() && slash == 0;
  return parts;
}

std::string_view connect_user_name(std::string_view text) {
  return text.substr(0, text.find('/'));
}

text_part password_part(std::string_view text) {
  std::string_view password = split_connect_text(text).password;
  if (password.empty()) return {};
  return {static_cast<std::size_t>(password.data() - text.data()), password.size()};
}

void wipe_password(std::span<char> text) {
  text_part part = password_part({text.data(), text.size()});
  platform::wipe(text.data() + part.from, part.count);
}

}  // namespace eulcp
