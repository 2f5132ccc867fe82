// Preloaded into eulcp by the tests (LD_PRELOAD): writes each fsync, syncfs and rename the program
// makes to the file named by EULCP_SYNC_LOG, one line each ("fsync PATH", "syncfs PATH", "rename
// FROM TO", a renameat's names with their folder's path), in the order they happen, and makes the
// fsync of a file or of a folder fail with EIO when EULCP_SYNC_FAIL says "file" or "folder"
// ("folder-after-rename": of a folder once a rename was made). With EULCP_SYNC_INTERRUPT_AT_RENAME
// set, the program gets SIGINT just as it renames. Nothing of it reaches the program itself.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void record(const std::string& line) {
  const char* log = std::getenv("EULCP_SYNC_LOG");
  if (log == nullptr) return;
  int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::string text = line + "\n";
  ssize_t ignored = ::write(fd, text.data(), text.size());
  (void)ignored;
  ::close(fd);
}

std::string path_of(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  ssize_t n = ::readlink(link, target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "?";
}

bool renamed = false;

bool told_to_fail(int fd) {
  const char* fail = std::getenv("EULCP_SYNC_FAIL");
  struct stat st {};
  if (fail == nullptr || ::fstat(fd, &st) != 0) return false;
  return (std::strcmp(fail, "file") == 0 && S_ISREG(st.st_mode)) ||
         (std::strcmp(fail, "folder") == 0 && S_ISDIR(st.st_mode)) ||
         (std::strcmp(fail, "folder-after-rename") == 0 && S_ISDIR(st.st_mode) && renamed);
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  record("fsync " + path_of(fd));
  if (told_to_fail(fd)) {
    errno = EIO;
    return -1;
  }
  static auto real = next<int (*)(int)>("fsync");
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
  record(std::string("rename ") + from + " " + to);
  if (std::getenv("EULCP_SYNC_INTERRUPT_AT_RENAME") != nullptr) ::kill(::getpid(), SIGINT);
  static auto real = next<int (*)(const char*, const char*)>("rename");
  int done = real(from, to);
  renamed = renamed || done == 0;
  return done;
}

extern "C" int syncfs(int fd) {
  record("syncfs " + path_of(fd));
  static auto real = next<int (*)(int)>("syncfs");
  return real(fd);
}

extern "C" int renameat(int from_folder, const char* from, int to_folder, const char* to) {
  record("rename " + path_of(from_folder) + "/" + from + " " + path_of(to_folder) + "/" + to);
  static auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
  return real(from_folder, from, to_folder, to);
}
