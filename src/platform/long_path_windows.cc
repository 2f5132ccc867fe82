#include "platform/long_path_windows.h"

#include <windows.h>

namespace eulcp::platform {
namespace {

bool is_extended_or_device(std::wstring_view name) {
  return name.starts_with(L"\\\\?\\") || name.starts_with(L"\\\\.\\");
}

// Backslashes only, "." and ".." gone, relative to nothing: the system's own reading of the path.
std::wstring system_full_path(const std::wstring& name) {
  DWORD n = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (n == 0) return {};
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(name.c_str(), n, full.data(), nullptr);
  full.resize(n);
  return full;
}

constexpr std::size_t short_enough = MAX_PATH - 12;

std::wstring extended(std::wstring full) {
  if (full.size() < short_enough || is_extended_or_device(full)) return full;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace

std::wstring wide(std::string_view text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::wstring long_path(std::string_view path) {
  std::wstring name = wide(path);
  if (is_extended_or_device(name)) return name;
  std::wstring full = system_full_path(name);
  if (full.size() < short_enough) return name;
  return extended(std::move(full));
}

std::wstring full_long_path(std::string_view path) {
  std::wstring name = wide(path);
  if (is_extended_or_device(name)) return name;
  std::wstring full = system_full_path(name);
  return full.empty() ? name : extended(std::move(full));
}

}  // namespace eulcp::platform
