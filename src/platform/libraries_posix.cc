// Libraries loaded at run time on Linux and the other POSIX systems.
#include <dlfcn.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/libraries.h"

namespace eulcp::platform {
namespace {

// The loader says "NAME: cannot open shared object file: No such file or directory" when it finds
// no such library; every other text is about a library it found and could not load.
bool is_plain_absence(std::string_view text, std::string_view name) {
  return text.starts_with(name) && text.substr(name.size()).starts_with(": cannot open") &&
         text.ends_with("No such file or directory");
}

// The loader names the file with its folder; only the first 70 characters of a message are
// shown, so the folder gives way to the reason.
std::string without_folder(std::string text) {
  std::size_t colon = text.find(": ");
  std::size_t slash = text.rfind('/', colon);
  if (colon != std::string::npos && slash != std::string::npos) text.erase(0, slash + 1);
  return text;
}

void* open_library(const std::string& name, std::string& problem) {
  void* handle = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle != nullptr) return handle;
  const char* text = ::dlerror();
  if (text != nullptr && !is_plain_absence(text, name)) problem = without_folder(text);
  return nullptr;
}

bool is_absolute(std::string_view path) {
  return path.starts_with('/');
}

// The folders the loader searches for a library named without one, in its order and as it read
// them when the program started: those of LD_LIBRARY_PATH (an empty entry as "."), the program's
// own, the system's. What ldconfig's cache adds is not among them. Without the loader's answer,
// the entries of LD_LIBRARY_PATH, which it splits at ':' and ';'.
std::vector<std::string> loader_folders() {
  std::vector<std::string> folders;
  void* program = ::dlopen(nullptr, RTLD_LAZY);
  Dl_serinfo size{};
  if (program != nullptr && ::dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0) {
    std::vector<std::max_align_t> storage(size.dls_size / sizeof(std::max_align_t) + 1);
    auto* info = reinterpret_cast<Dl_serinfo*>(storage.data());
    if (::dlinfo(program, RTLD_DI_SERINFOSIZE, info) == 0 &&
        ::dlinfo(program, RTLD_DI_SERINFO, info) == 0) {
      for (unsigned i = 0; i < info->dls_cnt; ++i)
        folders.emplace_back(info->dls_serpath[i].dls_name);
      return folders;
    }
  }
  const char* path = std::getenv("LD_LIBRARY_PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    std::size_t end = rest.find_first_of(":;");
    std::string_view folder = rest.substr(0, end);
    folders.emplace_back(folder.empty() ? "." : folder);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  return folders;
}

}  // namespace

// Each library is searched for where it is loaded: the loader keeps no search of its own to limit.
void limit_library_search() {}

// A name without a folder is looked for where the loader looks, ldconfig's cache included, as
// long as every folder it would search is absolute. An empty, "." or relative folder names the
// current one, where anyone who can write there could leave a library: then the loader is not
// asked, and only the absolute folders are tried, each with the library's full path. A path is
// taken only when it is absolute.
void* load_library(const std::string& name, std::string& problem) {
  if (name.find('/') != std::string::npos)
    return is_absolute(name) ? open_library(name, problem) : nullptr;
  std::vector<std::string> folders = loader_folders();
  if (std::all_of(folders.begin(), folders.end(), is_absolute)) return open_library(name, problem);
  for (const std::string& folder : folders) {
    if (!is_absolute(folder)) continue;
    std::string path = folder + (folder.ends_with('/') ? "" : "/") + name;
    if (::access(path.c_str(), F_OK) != 0) continue;
    // The loader passes over a library it cannot use and goes on searching; so does this.
    std::string why;
    if (void* handle = open_library(path, why)) return handle;
    if (problem.empty()) problem = why;
  }
  return nullptr;
}

void* library_symbol(void* library, const char* name) {
  return ::dlsym(library, name);
}

bool loader_searched_current_folder() {
  // A set-user-ID program's loader ignores the variable; so does it an empty one.
  if (::getauxval(AT_SECURE) != 0) return false;
  const char* path = std::getenv("LD_LIBRARY_PATH");
  if (path == nullptr || *path == '\0') return false;
  for (std::string_view rest = path;;) {
    std::size_t end = rest.find_first_of(":;");
    if (!is_absolute(rest.substr(0, end))) return true;
    if (end == std::string_view::npos) return false;
    rest.remove_prefix(end + 1);
  }
}

std::vector<std::string> client_library_names() {
  constexpr std::string_view base = "libclntsh.so";
  constexpr std::string_view versions[] = {"23.1", "21.1", "19.1", "18.1", "12.1", "11.1"};
  std::vector<std::string> names;
  names.emplace_back(base);
  for (std::string_view v : versions) names.push_back(std::string(base) + "." + std::string(v));
  // The client's own variable, not eulcp's; a relative one would name a folder below the current.
  const char* home = std::getenv("ORACLE_HOME");
  if (home != nullptr && is_absolute(home))
    names.push_back(std::string(home) + "/lib/" + std::string(base));
  return names;
}

std::string_view client_install_hint() {
  return "install Instant Client and set LD_LIBRARY_PATH";
}

}  // namespace eulcp::platform
