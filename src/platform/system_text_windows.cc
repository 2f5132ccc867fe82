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
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, last.code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0 || text == nullptr) return std::strerror(errno);
  std::wstring_view words(text, n);
  // The system's text ends its line; the message ends it itself.
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' '))
    words.remove_suffix(1);
  std::string reason = narrow(words);
  LocalFree(text);
  return reason;
}

std::string native_path(std::string_view path) {
  std::string written(path);
  std::replace(written.begin(), written.end(), '/', '\\');
  return written;
}

}  // namespace eulcp::platform
