#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/shared_windows.h"
#include "platform/system_text.h"

namespace eulcp::platform {

std::string failure_reason() {
  const windows_failure& last = last_windows_failure();
  if (last.code == 0 || last.errno_value != errno) return std::strerror(errno);
  return system_message(last.code);
}

std::string native_path(std::string_view path) {
  std::string written(path);
  std::replace(written.begin(), written.end(), '/', '\\');
  return written;
}

}  // namespace eulcp::platform
