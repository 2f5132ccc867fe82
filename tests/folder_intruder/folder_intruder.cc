// Preloaded into eulcp by the tests (LD_PRELOAD): plays another user who may write in the folder
// where a set's dump makes its hidden folder. When EULCP_INTRUDER_AT says "mkdir", right after
// the hidden folder (a name holding ".eulcp-") is made; when it says "rename", right when the
// program renames it into place: the folder is renamed aside (its name with ".aside" behind)
// and a link to EULCP_INTRUDER_LINK_TO is put under its name. Nothing else changes.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool intrudes_at(const char* moment, const char* path) {
  const char* at = std::getenv("EULCP_INTRUDER_AT");
  return at != nullptr && std::strcmp(at, moment) == 0 && std::strstr(path, ".eulcp-") != nullptr &&
         std::getenv("EULCP_INTRUDER_LINK_TO") != nullptr;
}

// As the other user's own programs would, with the system's calls themselves.
void swap_for_link(const char* path) {
  std::string aside = std::string(path) + ".aside";
  ::syscall(SYS_renameat, AT_FDCWD, path, AT_FDCWD, aside.c_str());
  ::syscall(SYS_symlinkat, std::getenv("EULCP_INTRUDER_LINK_TO"), AT_FDCWD, path);
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int mkdir(const char* path, mode_t mode) {
  static auto real = next<int (*)(const char*, mode_t)>("mkdir");
  int made = real(path, mode);
  if (made == 0 && intrudes_at("mkdir", path)) swap_for_link(path);
  return made;
}

extern "C" int rename(const char* from, const char* to) {
  static auto real = next<int (*)(const char*, const char*)>("rename");
  if (intrudes_at("rename", from)) swap_for_link(from);
  return real(from, to);
}
