// What the Windows files of the platform seam share; nothing outside this folder includes it.
#pragma once

#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

namespace eulcp::platform {

// UTF-16 to UTF-8.
inline std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

// What Windows says of an error, in its own words, without the line end and full stop that
// follow them.
inline std::string system_message(DWORD code) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = n > 0 ? narrow({text, n}) : "error " + std::to_string(code);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message;
}

inline HANDLE handle_of(std::intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}

// The Windows error that last set errno, so that its reason can be told in Windows' words.
struct windows_failure {
  DWORD code = 0;
  int errno_value = 0;
};
inline windows_failure& last_windows_failure() {
  thread_local windows_failure last;
  return last;
}

// The errno that callers test for, from the last Windows error.
inline void set_errno_from_last_error() {
  const DWORD code = GetLastError();
  switch (code) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      errno = ENOENT;
      break;
    // A name longer than the file system takes: the caller may try a shorter one.
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      errno = ENAMETOOLONG;
      break;
    default:
      errno = EACCES;
      break;
  }
  last_windows_failure() = {code, errno};
}

}  // namespace eulcp::platform
