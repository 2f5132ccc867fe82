// The descriptors a run was given and the ones it opened itself, on Linux and the other POSIX
// systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/shared_posix.h"

namespace eulcp::platform {
namespace {

// Set once at the start, before any other thread runs; read only afterwards.
std::vector<int> inherited;
bool inherited_noted = false;

bool digits_only(std::string_view digits, int& n) {
  if (digits.empty() || digits.size() > 9) return false;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return error == std::errc() && end == digits.data() + digits.size();
}

// The process's open descriptors, as the system lists them; empty where it lists none.
std::vector<int> open_descriptors() {
  std::vector<int> open;
  DIR* listing = ::opendir("/proc/self/fd");
  if (listing == nullptr) return open;
  int own = ::dirfd(listing);
  while (dirent* entry = ::readdir(listing)) {
    int n = 0;
    if (digits_only(entry->d_name, n) && n != own) open.push_back(n);
  }
  ::closedir(listing);
  return open;
}

// A descriptor that was no part of what the process was started with. Without a note of those,
// one that the next program started would not get is the run's: nothing is handed down with it.
bool is_own(int fd) {
  if (inherited_noted) return !std::binary_search(inherited.begin(), inherited.end(), fd);
  int flags = ::fcntl(fd, F_GETFD);
  return flags >= 0 && (flags & FD_CLOEXEC) != 0;
}

}  // namespace

int named_descriptor(std::string_view path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  std::string by_number = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (std::string_view prefix :
       {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
        std::string_view("/proc/thread-self/fd/"), std::string_view(by_number)}) {
    if (!path.starts_with(prefix)) continue;
    int n = 0;
    return digits_only(path.substr(prefix.size()), n) ? n : -1;
  }
  return -1;
}

void note_inherited_descriptors() {
  inherited = open_descriptors();
  std::sort(inherited.begin(), inherited.end());
  inherited_noted = !inherited.empty();
}

bool names_run_descriptor(const std::string& path, bool reading) {
  if (int named = named_descriptor(path); named >= 0) {
    if (reading && (named == 1 || named == 2)) return true;
    return ::fcntl(named, F_GETFD) >= 0 && is_own(named);
  }
  // Another spelling of one (a link to it, /proc/PID/task/TID/fd/N) reaches the same pipe or
  // socket: a run's own pipe is no file that anybody else could have named.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
    return false;
  for (int fd : open_descriptors()) {
    struct stat held {};
    if (is_own(fd) && ::fstat(fd, &held) == 0 && held.st_dev == st.st_dev &&
        held.st_ino == st.st_ino)
      return true;
  }
  return false;
}

}  // namespace eulcp::platform
