// Preloaded into eulcp by the tests (LD_PRELOAD): plays another user who may write in the folder
// where a single dump writes file=, and who puts a file of her own (EULCP_INTRUDER_BYTES) in its
// place at the worst moment. EULCP_INTRUDER_AT says when: "before-rename", under the hidden name
// (one holding ".eulcp-") just before the program renames it; "after-rename", under the target
// right after that rename; "read", under EULCP_INTRUDER_FILE when the program opens that name to
// read it. Her file is made aside and renamed into place, as her own programs would.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool intrudes_at(const char* moment) {
  const char* at = std::getenv("EULCP_INTRUDER_AT");
  return at != nullptr && std::strcmp(at, moment) == 0 &&
         std::getenv("EULCP_INTRUDER_BYTES") != nullptr;
}

void put_own_file_at(const char* path) {
  std::string aside = std::string(path) + ".intruder";
  const char* bytes = std::getenv("EULCP_INTRUDER_BYTES");
  int fd = static_cast<int>(
      ::syscall(SYS_openat, AT_FDCWD, aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  if (fd < 0) return;
  ssize_t ignored = ::syscall(SYS_write, fd, bytes, std::strlen(bytes));
  (void)ignored;
  ::syscall(SYS_close, fd);
  ::syscall(SYS_renameat, AT_FDCWD, aside.c_str(), AT_FDCWD, path);
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool is_watched_file(const char* path) {
  const char* file = std::getenv("EULCP_INTRUDER_FILE");
  return file != nullptr && std::strcmp(file, path) == 0 && intrudes_at("read");
}

std::FILE* open_stream(const char* name, const char* path, const char* mode) {
  auto real = next<std::FILE* (*)(const char*, const char*)>(name);
  if (is_watched_file(path)) put_own_file_at(path);
  return real(path, mode);
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  static auto real = next<int (*)(const char*, const char*)>("rename");
  bool hidden = std::strstr(from, ".eulcp-") != nullptr;
  if (hidden && intrudes_at("before-rename")) put_own_file_at(from);
  int renamed = real(from, to);
  if (renamed == 0 && hidden && intrudes_at("after-rename")) put_own_file_at(to);
  return renamed;
}

extern "C" std::FILE* fopen(const char* path, const char* mode) {
  return open_stream("fopen", path, mode);
}

extern "C" std::FILE* fopen64(const char* path, const char* mode) {
  return open_stream("fopen64", path, mode);
}
