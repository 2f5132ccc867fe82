// Folders on Linux and the other POSIX systems, reached through their descriptors.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/shared_posix.h"

namespace eulcp::platform {
namespace {

struct folder_stream_closer {
  void operator()(DIR* d) const noexcept { ::closedir(d); }
};
using folder_stream = std::unique_ptr<DIR, folder_stream_closer>;

bool is_dot_or_dot_dot(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Empties the folder open as `fd` (which the call takes over), depth first, by names relative to
// it: nothing is reached through a link, and a folder swapped for a link meanwhile is not entered.
bool empty_folder_at(int fd) {
  folder_stream folder(::fdopendir(fd));
  if (!folder) {
    ::close(fd);
    return false;
  }
  bool emptied = true;
  while (dirent* entry = ::readdir(folder.get())) {
    if (is_dot_or_dot_dot(entry->d_name)) continue;
    struct stat st {};
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      emptied = false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      int inner = ::openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (inner < 0 || !empty_folder_at(inner) || ::unlinkat(fd, entry->d_name, AT_REMOVEDIR) != 0)
        emptied = false;
    } else if (::unlinkat(fd, entry->d_name, 0) != 0) {
      emptied = false;
    }
  }
  return emptied;
}

}  // namespace

folder_state state_of_folder(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0)
    return errno == ENOENT ? folder_state::missing : folder_state::unreadable;
  if (!S_ISDIR(st.st_mode)) return folder_state::not_a_folder;
  folder_stream folder(::opendir(path.c_str()));
  if (!folder) return folder_state::unreadable;
  errno = 0;
  while (dirent* entry = ::readdir(folder.get())) {
    if (!is_dot_or_dot_dot(entry->d_name)) return folder_state::not_empty;
    errno = 0;
  }
  return errno == 0 ? folder_state::empty_folder : folder_state::unreadable;
}

bool remove_folder_tree(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  return empty_folder_at(fd) && ::rmdir(path.c_str()) == 0;
}

namespace {

bool is_held(const struct stat& st, std::uint64_t device, std::uint64_t file) {
  return static_cast<std::uint64_t>(st.st_dev) == device &&
         static_cast<std::uint64_t>(st.st_ino) == file;
}

// Whether `path`, a link at its end not followed, is that folder.
bool names_held(const std::string& path, std::uint64_t device, std::uint64_t file) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && is_held(st, device, file);
}

// 1 when the open folder holds nothing, 0 when it holds something, -1 with errno when it cannot
// be listed.
int holds_nothing(int fd) {
  int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return -1;
  folder_stream folder(::fdopendir(listing));
  if (!folder) {
    ::close(listing);
    return -1;
  }
  while (dirent* entry = ::readdir(folder.get()))
    if (!is_dot_or_dot_dot(entry->d_name)) return 0;
  return 1;
}

// The bits a new folder gets inside the open folder `fd` now, inherited ACLs and a set-group-ID
// bit included: a folder made there shows them. Reading the umask instead would change it for
// every thread for a moment.
bool default_folder_mode(int fd, std::uint32_t& mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string probe = ".eulcp-mode-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    if (::mkdirat(fd, probe.c_str(), 0777) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    struct stat st {};
    bool known = ::fstatat(fd, probe.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    bool removed = ::unlinkat(fd, probe.c_str(), AT_REMOVEDIR) == 0;
    mode = static_cast<std::uint32_t>(st.st_mode & 07777);
    return known && removed;
  }
  return false;
}

}  // namespace

held_folder::outcome held_folder::create(const std::string& path, const std::string& target) {
  remove();
  // Named before it is made: an allocation that fails once it is there leaves it to remove().
  path_ = path;
  target_ = target;
  if (::mkdir(path.c_str(), 0700) != 0) {
    int saved = errno;
    path_.clear();
    errno = saved;
    return outcome::failed;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    int saved = errno;
    // Out of descriptors, say: what was just made goes by its name, which rmdir never follows
    // when it is a link. A name that leads elsewhere already is someone else's doing.
    bool swapped = saved == ELOOP || saved == ENOTDIR;
    if (!swapped) ::rmdir(path.c_str());
    path_.clear();
    errno = saved;
    return swapped ? outcome::changed : outcome::failed;
  }
  handle_ = fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Nothing is known of it but that it was made just now, under that name: a failure of the
    // system's, said with its reason.
    int saved = errno;
    ::close(fd);
    handle_ = closed;
    ::rmdir(path.c_str());
    path_.clear();
    errno = saved;
    return outcome::failed;
  }
  // Made by this process just now: a folder, its own, 0700 (a set-group-ID bit comes from a
  // parent that has it), and nothing inside yet.
  bool made =
      S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777 & ~S_ISGID) == 0700;
  int empty = made ? holds_nothing(fd) : 0;
  if (!made || empty != 1) {
    int saved = errno;
    ::close(fd);
    handle_ = closed;
    // Not the folder made: nothing of it is removed. One that could not be listed is.
    if (empty < 0 && names_held(path, static_cast<std::uint64_t>(st.st_dev),
                                static_cast<std::uint64_t>(st.st_ino)))
      ::rmdir(path.c_str());
    path_.clear();
    errno = saved;
    return empty < 0 ? outcome::failed : outcome::changed;
  }
  device_ = static_cast<std::uint64_t>(st.st_dev);
  file_ = static_cast<std::uint64_t>(st.st_ino);
  // An empty folder of the running user's in the target's place keeps its bits and its group, as
  // a replaced file does; never set-user-ID or sticky.
  struct stat replaced {};
  keeps_mode_ = ::lstat(target.c_str(), &replaced) == 0 && S_ISDIR(replaced.st_mode) &&
                replaced.st_uid == ::geteuid();
  keeps_group_ = keeps_mode_;
  if (keeps_mode_) {
    mode_ = static_cast<std::uint32_t>(replaced.st_mode & 02777);
    group_ = static_cast<std::uint32_t>(replaced.st_gid);
  }
  return outcome::done;
}

bool held_folder::make_folder(const std::string& name) {
  if (!is_open()) return false;
  int fd = static_cast<int>(handle_);
  if (::mkdirat(fd, name.c_str(), 0777) != 0) return false;
  // Inside a set-group-ID folder a new folder takes its group and the bit too.
  if (keeps_group_ && (mode_ & S_ISGID) != 0) {
    int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0) return false;
    struct stat st {};
    bool given = ::fstat(inner, &st) == 0 &&
                 (st.st_gid == group_ ||
                  ::fchown(inner, static_cast<uid_t>(-1), static_cast<gid_t>(group_)) == 0);
    if (given) ::fchmod(inner, (st.st_mode & 0777) | S_ISGID);
    ::close(inner);
  }
  return true;
}

bool held_folder::create_file(const std::string& relative, output_file& file) {
  file.close();
  if (!is_open()) return false;
  int fd = ::openat(static_cast<int>(handle_), relative.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  file.handle_ = fd;
  // The folder keeps it to its owner until it is in place.
  if (::fchmod(fd, static_cast<mode_t>(plain_create_mode())) != 0) {
    int saved = errno;
    file.close();
    errno = saved;
    return false;
  }
  struct stat st {};
  // Inside a set-group-ID folder it takes the folder's group; where it cannot, it keeps its own.
  if (keeps_group_ && (mode_ & S_ISGID) != 0 && ::fstat(fd, &st) == 0 && st.st_gid != group_ &&
      ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(group_)) != 0)
    return true;
  return true;
}

bool held_folder::rename_inside(const std::string& from, const std::string& to) {
  int fd = static_cast<int>(handle_);
  return is_open() && ::renameat(fd, from.c_str(), fd, to.c_str()) == 0;
}

bool held_folder::flush(const std::string& relative) {
  if (!is_open()) return false;
  int fd = static_cast<int>(handle_);
  if (!relative.empty()) {
    fd = ::openat(fd, relative.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
  }
  // A file system that has nothing of a folder to flush says EINVAL.
  bool flushed = ::fsync(fd) == 0 || errno == EINVAL;
  if (!relative.empty()) ::close(fd);
  return flushed;
}

#ifdef __linux__
// The descriptor notes the file system's write errors from its open on: syncfs() reports those
// since then (Linux 5.8 and later), as fsync() does a file's.
bool held_folder::can_flush_file_system() {
  return true;
}

bool held_folder::flush_file_system() {
  return is_open() && ::syncfs(static_cast<int>(handle_)) == 0;
}
#else
bool held_folder::can_flush_file_system() {
  return false;
}

bool held_folder::flush_file_system() {
  return false;
}
#endif

held_folder::outcome held_folder::move_into_place() {
  if (!is_open() || path_.empty()) return outcome::failed;
  int fd = static_cast<int>(handle_);
  std::uint32_t mode = mode_;
  if (!keeps_mode_ && !default_folder_mode(fd, mode)) return outcome::failed;
  // The group that the replaced folder's group bits were for keeps them; where this folder cannot
  // have that group, no other group gets them.
  struct stat st {};
  if (keeps_group_ && ::fstat(fd, &st) == 0 && st.st_gid != group_ &&
      ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(group_)) != 0)
    mode &= ~std::uint32_t{02070};
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) return outcome::failed;
  if (!names_held(path_, device_, file_)) return outcome::changed;
  if (::rename(path_.c_str(), target_.c_str()) != 0) return outcome::failed;
  if (!names_held(target_, device_, file_)) return outcome::changed;
  path_.clear();
  ::close(fd);
  handle_ = closed;
  return outcome::done;
}

bool held_folder::remove() {
  bool removed = true;
  if (is_open()) {
    // The walk takes the descriptor over; the folder itself then goes only where its name still
    // leads to it, as anything else there is someone else's.
    removed = empty_folder_at(static_cast<int>(handle_));
    handle_ = closed;
    if (removed && !path_.empty() && names_held(path_, device_, file_))
      removed = ::rmdir(path_.c_str()) == 0;
  } else if (!path_.empty()) {
    removed = ::rmdir(path_.c_str()) == 0;  // never follows a link at the name
  }
  path_.clear();
  return removed;
}

bool inside_file::open(const std::string& folder, std::string_view relative) {
  close();
  int at = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (at < 0) return false;
  for (;;) {
    std::size_t slash = relative.find('/');
    std::string part(relative.substr(0, slash));
    if (part == "..") {
      ::close(at);
      errno = EINVAL;
      return false;
    }
    if (slash != std::string_view::npos) {
      relative.remove_prefix(slash + 1);
      if (part.empty() || part == ".") continue;
      int inner = ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      ::close(at);
      if (inner < 0) return false;
      at = inner;
      continue;
    }
    // Opening a device may act on it, and a FIFO's writer sees its reader come: what is not a
    // regular file is not opened. What was opened must be what was looked at; in case it was
    // swapped meanwhile, the open neither waits nor takes a terminal.
    struct stat named {};
    bool looked = ::fstatat(at, part.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0;
    if (!looked || !S_ISREG(named.st_mode)) {
      int saved = !looked ? errno : S_ISLNK(named.st_mode) ? ELOOP : EINVAL;
      ::close(at);
      errno = saved;
      return false;
    }
    int fd = ::openat(at, part.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    int saved = errno;
    ::close(at);
    errno = saved;
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != named.st_dev ||
        st.st_ino != named.st_ino) {
      ::close(fd);
      errno = EINVAL;
      return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    handle_ = fd;
    size_ = static_cast<std::int64_t>(st.st_size);
    return true;
  }
}

bool inside_file::read(unsigned char* into, std::size_t count, std::size_t& got) {
  got = 0;
  while (got < count) {
    ssize_t n = ::read(static_cast<int>(handle_), into + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

bool inside_file::seek(std::int64_t offset) {
  return is_open() && ::lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) ==
                          static_cast<off_t>(offset);
}

void inside_file::close() {
  if (is_open()) ::close(static_cast<int>(handle_));
  handle_ = closed;
  size_ = 0;
}

}  // namespace eulcp::platform
