// Libraries loaded at run time on Windows, from the system's and the client's folders only.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/libraries.h"
#include "platform/long_path_windows.h"
#include "platform/shared_windows.h"

namespace eulcp::platform {
namespace {

// Why a library did not load, named by its file: some of the system's texts hold the file's
// name as the insert %1, which is filled here rather than printed as it is.
std::string load_problem(const std::string& name, std::string message) {
  std::size_t slash = name.find_last_of("\\/");
  std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  std::size_t insert = message.find("%1");
  if (insert == std::string::npos) return file + ": " + message;
  return message.replace(insert, 2, file);
}

// A drive and its root, or a share: a path that does not depend on the current folder or drive.
bool is_absolute(std::wstring_view path) {
  auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  if (path.size() >= 2 && separator(path[0]) && separator(path[1])) return true;
  return path.size() >= 3 && path[1] == L':' && separator(path[2]);
}

std::wstring folder_part(const std::wstring& file) {
  std::size_t slash = file.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash);
}

// A folder's path that Windows fills in by a call taking a buffer and a size.
template <class Fill>
std::wstring system_text(Fill fill) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = fill(text.data(), static_cast<DWORD>(text.size()));
    if (n == 0) return {};
    if (n < text.size()) {
      text.resize(n);
      return text;
    }
    text.resize(std::max<std::size_t>(n + 1, text.size() * 2));
  }
}

// The folders that Windows' standard search takes a library named without one from, in its
// order: the program's, the system's (System32, System, Windows), then PATH. The current folder
// and every PATH entry that depends on it (".", "lib", "C:lib", "\lib") are left out: anyone
// who can write there could plant a library.
std::vector<std::wstring> library_folders() {
  std::vector<std::wstring> folders;
  auto add = [&folders](std::wstring folder) {
    if (is_absolute(folder)) folders.push_back(std::move(folder));
  };
  add(folder_part(system_text(
      [](wchar_t* into, DWORD size) { return GetModuleFileNameW(nullptr, into, size); })));
  add(system_text(GetSystemDirectoryW));
  std::wstring windows = system_text(GetWindowsDirectoryW);
  if (!windows.empty()) add(windows + L"\\System");
  add(windows);
  std::wstring path = system_text(
      [](wchar_t* into, DWORD size) { return GetEnvironmentVariableW(L"PATH", into, size); });
  for (std::size_t at = 0; at <= path.size();) {
    std::size_t end = std::min(path.find(L';', at), path.size());
    add(path.substr(at, end - at));
    at = end + 1;
  }
  return folders;
}

bool is_file(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A library by its full path. What it needs comes from its own folder and the system's, never
// the current folder or PATH; its folder joins the process's search, as a client loads more of
// itself by name later on.
void* load_from(const std::wstring& file, const std::string& name, std::string& problem) {
  DLL_DIRECTORY_COOKIE folder = AddDllDirectory(folder_part(file).c_str());
  DWORD previous_mode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous_mode);
  HMODULE module = LoadLibraryExW(
      file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  DWORD code = GetLastError();
  SetThreadErrorMode(previous_mode, nullptr);
  if (module != nullptr) return reinterpret_cast<void*>(module);
  if (folder != nullptr) RemoveDllDirectory(folder);
  // Windows answers the same for a client that is there but lacks a library it needs.
  problem = code == ERROR_MOD_NOT_FOUND ? name + ": a library it needs is missing"
                                        : load_problem(name, system_message(code));
  return nullptr;
}

}  // namespace

void limit_library_search() {
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

// A name without a folder is looked for as Windows' standard search would, in the first folder
// that has it; a path is taken only when it is absolute.
void* load_library(const std::string& name, std::string& problem) {
  std::wstring file = wide(name);
  if (file.find_first_of(L"\\/") != std::wstring::npos)
    return is_absolute(file) && is_file(file) ? load_from(file, name, problem) : nullptr;
  for (const std::wstring& folder : library_folders()) {
    std::wstring candidate = folder + (folder.ends_with(L'\\') ? L"" : L"\\") + file;
    if (is_file(candidate)) return load_from(candidate, name, problem);
  }
  return nullptr;
}

void* library_symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

// The DLL search has no variable of its own that names the current folder.
bool loader_searched_current_folder() {
  return false;
}

std::vector<std::string> client_library_names() {
  std::vector<std::string> names{"oci.dll"};
  // The client's own variable, not eulcp's; a relative one would name a folder below the current.
  const wchar_t* home = _wgetenv(L"ORACLE_HOME");
  if (home != nullptr && is_absolute(home)) names.push_back(narrow(home) + "\\bin\\oci.dll");
  return names;
}

std::string_view client_install_hint() {
  return "put the Instant Client folder on PATH";
}

}  // namespace eulcp::platform
