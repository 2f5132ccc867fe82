#include "oracle/oracle_library.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace eulcp {
namespace {

#ifdef _WIN32

void* open_library(const std::string& name, std::string& problem) {
  HMODULE module = LoadLibraryA(name.c_str());
  if (module != nullptr) return reinterpret_cast<void*>(module);
  DWORD code = GetLastError();
  if (code != ERROR_MOD_NOT_FOUND) {
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   text, sizeof text, nullptr);
    problem = name + ": " + text;
    while (!problem.empty() && (problem.back() == '\n' || problem.back() == '\r'))
      problem.pop_back();
  }
  return nullptr;
}

void* find_symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

#else

#ifdef __APPLE__
// dyld lists every place it tried; a library it found and could not load is not "no such file".
bool is_plain_absence(std::string_view text, std::string_view) {
  return text.find("(no such file") != std::string_view::npos &&
         text.find("mach-o") == std::string_view::npos;
}
#else
// The loader says "NAME: cannot open shared object file: No such file or directory" when it finds
// no such library; every other text is about a library it found and could not load.
bool is_plain_absence(std::string_view text, std::string_view name) {
  return text.starts_with(name) && text.substr(name.size()).starts_with(": cannot open") &&
         text.ends_with("No such file or directory");
}
#endif

// The loader names the file with its folder; only the first 70 characters of a message are
// shown, so the folder gives way to the reason.
std::string without_folder(std::string text) {
  std::size_t colon = text.find(": ");
  std::size_t slash = text.rfind('/', colon);
  if (colon != std::string::npos && slash != std::string::npos) text.erase(0, slash + 1);
  return text;
}

void* open_library(const std::string& name, std::string& problem) {
  void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle != nullptr) return handle;
  const char* text = dlerror();
  if (text != nullptr && !is_plain_absence(text, name)) problem = without_folder(text);
  return nullptr;
}

void* find_symbol(void* library, const char* name) {
  return dlsym(library, name);
}

#endif

}  // namespace

void* client_library::symbol(const char* name) const {
  return handle_ != nullptr ? find_symbol(handle_, name) : nullptr;
}

client_library client_library::open_first(const std::vector<std::string>& names,
                                          std::string& problem) {
  client_library library;
  problem.clear();
  for (const std::string& name : names) {
    std::string why;
    library.handle_ = open_library(name, why);
    if (library.handle_ != nullptr) {
      problem.clear();
      break;
    }
    // The first library that is there but broken tells more than the names that are not there.
    if (problem.empty()) problem = why;
  }
  return library;
}

std::vector<std::string> client_library_names() {
  std::vector<std::string> names;
  const char* home = std::getenv("ORACLE_HOME");  // the client's own variable, not eulcp's
#if defined(_WIN32)
  names.push_back("oci.dll");
  if (home != nullptr && *home != '\0') names.push_back(std::string(home) + "\\bin\\oci.dll");
#else
#if defined(__APPLE__)
  constexpr std::string_view base = "libclntsh.dylib";
#else
  constexpr std::string_view base = "libclntsh.so";
#endif
  constexpr std::string_view versions[] = {"23.1", "21.1", "19.1", "18.1", "12.1", "11.1"};
  names.emplace_back(base);
  for (std::string_view v : versions) names.push_back(std::string(base) + "." + std::string(v));
  if (home != nullptr && *home != '\0')
    names.push_back(std::string(home) + "/lib/" + std::string(base));
#endif
  return names;
}

std::string_view client_search_path_name() {
#if defined(_WIN32)
  return "PATH";
#elif defined(__APPLE__)
  return "DYLD_LIBRARY_PATH";
#else
  return "LD_LIBRARY_PATH";
#endif
}

}  // namespace eulcp
