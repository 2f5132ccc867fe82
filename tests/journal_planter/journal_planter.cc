// Preloaded into eulcp by the tests (LD_PRELOAD): plays another user who may write in an EUL's
// folder and puts a journal beside it right after the program has looked and before SQLite reads
// it: when a file whose path ends with EULCP_PLANT_WHEN_OPENING is first opened, the file
// EULCP_PLANT_FROM (a journal of her own) is renamed to EULCP_PLANT_AT.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

bool planted = false;

void plant_after_opening(const char* path) {
  const char* when = std::getenv("EULCP_PLANT_WHEN_OPENING");
  const char* from = std::getenv("EULCP_PLANT_FROM");
  const char* at = std::getenv("EULCP_PLANT_AT");
  if (planted || when == nullptr || from == nullptr || at == nullptr) return;
  if (!std::string_view(path).ends_with(when)) return;
  planted = true;
  ::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, at);
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

int open_then_plant(const char* name, const char* path, int flags, va_list args) {
  auto real = next<int (*)(const char*, int, ...)>(name);
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
  int fd = real(path, flags, mode);
  if (fd >= 0) plant_after_opening(path);
  return fd;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  int fd = open_then_plant("open", path, flags, args);
  va_end(args);
  return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  int fd = open_then_plant("open64", path, flags, args);
  va_end(args);
  return fd;
}
