#include <cerrno>
#include <cstring>

#include "platform/system_text.h"

namespace eulcp::platform {

std::string failure_reason() {
  return std::strerror(errno);
}

std::string native_path(std::string_view path) {
  return std::string(path);
}

}  // namespace eulcp::platform
