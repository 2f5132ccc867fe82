// Files on Linux and the other POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/shared_posix.h"
#include "platform/signals.h"

namespace eulcp::platform {
namespace {

// Waits a little for a pipe or device; false when an interrupt came meanwhile.
bool wait_unless_interrupted(int fd) {
  constexpr int step_ms = 50;
  if (fd < 0) {
    ::poll(nullptr, 0, step_ms);
  } else {
    pollfd ready{fd, POLLOUT, 0};
    ::poll(&ready, 1, step_ms);
  }
  return interrupt_received() == 0;
}

bool is_fifo(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace

bool file_status(const std::string& path, file_facts& facts) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  facts.kind = S_ISREG(st.st_mode) ? file_kind::regular : file_kind::other;
  facts.size = static_cast<std::int64_t>(st.st_size);
  facts.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
  return true;
}

bool journal_belongs_with(const std::string& eul, const std::string& journal) {
  struct stat js {};
  // Where there is none, or it cannot be seen, SQLite's own open says what it finds.
  if (::lstat(journal.c_str(), &js) != 0) return true;
  if (S_ISLNK(js.st_mode)) return false;
  struct stat es {};
  if (::stat(eul.c_str(), &es) != 0) return true;
  return js.st_uid == es.st_uid || js.st_uid == 0;
}

bool planted_in_shared_folder(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISLNK(st.st_mode) && !S_ISFIFO(st.st_mode)) return false;
  if (st.st_uid == ::geteuid() || st.st_uid == 0) return false;
  struct stat folder {};
  if (::stat(folder_of(path).c_str(), &folder) != 0) return true;
  return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

namespace {

// Whether what the open reached is what the name led to when it was checked: a name that another
// user turned into a link or a FIFO between the check and the open, or back again after it,
// leads elsewhere now.
bool opened_as_checked(int fd, const std::string& path) {
  if (named_descriptor(path) >= 0) return true;
  if (planted_in_shared_folder(path)) return false;
  struct stat named {};
  struct stat opened {};
  if (::lstat(path.c_str(), &named) != 0 || ::fstat(fd, &opened) != 0) return false;
  if (S_ISLNK(named.st_mode)) return true;  // followed by the system, the link not planted
  return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

}  // namespace

std::FILE* open_for_reading(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f != nullptr && !opened_as_checked(::fileno(f), path)) {
    std::fclose(f);
    errno = EPERM;
    return nullptr;
  }
  return f;
}

bool input_stream::open(const std::string& path) {
  close();
  if (int named = named_descriptor(path); named >= 0)
    handle_ = ::fcntl(named, F_DUPFD_CLOEXEC, 3);
  else
    handle_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (handle_ != closed && !opened_as_checked(static_cast<int>(handle_), path)) {
    close();
    errno = EPERM;
  }
  return handle_ != closed;
}

std::ptrdiff_t input_stream::read_some(unsigned char* into, std::size_t most) {
  int fd = static_cast<int>(handle_);
  // A read only once the system says there is something to read, or an end: a named pipe opened
  // before its writer came reads as ended until then.
  for (;;) {
    constexpr int step_ms = 50;
    pollfd ready{fd, POLLIN, 0};
    int events = ::poll(&ready, 1, step_ms);
    if (interrupt_received() != 0) {
      errno = EINTR;
      return -1;
    }
    if (events < 0 && errno != EINTR) return -1;
    if (events <= 0) continue;
    ssize_t n = ::read(fd, into, most);
    if (n >= 0) return n;
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
  }
}

void input_stream::close() {
  if (handle_ == closed) return;
  ::close(static_cast<int>(handle_));
  handle_ = closed;
}

std::string_view path_separators() {
  return "/";
}

bool resolve_links(const std::string& path, std::string& resolved) {
  std::string at = path;
  constexpr int most_links = 40;  // as many as the system itself follows in one path
  for (int followed = 0; followed <= most_links; ++followed) {
    char buffer[PATH_MAX];
    if (::realpath(at.c_str(), buffer) != nullptr) {
      resolved = buffer;
      return true;
    }
    if (errno != ENOENT) return false;
    // Something is missing: the last name, or the file a link at the end points at.
    struct stat st {};
    if (::lstat(at.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode)) return false;
      ssize_t n = ::readlink(at.c_str(), buffer, sizeof buffer - 1);
      if (n <= 0) return false;
      std::string points_at(buffer, static_cast<std::size_t>(n));
      at = points_at.front() == '/' ? points_at : folder_of(at) + "/" + points_at;
      continue;
    }
    if (errno != ENOENT) return false;
    std::string name = name_of(at);
    if (name.empty() || name == "." || name == "..") return false;
    if (::realpath(folder_of(at).c_str(), buffer) == nullptr) return false;
    std::string folder = buffer;
    resolved = folder + (folder.back() == '/' ? "" : "/") + name;
    return true;
  }
  errno = ELOOP;
  return false;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  bool has_a = ::stat(a.c_str(), &sa) == 0;
  bool has_b = ::stat(b.c_str(), &sb) == 0;
  if (has_a && has_b) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (has_a || has_b) return false;
  std::string place_a;
  std::string place_b;
  return resolve_links(a, place_a) && resolve_links(b, place_b) && place_a == place_b;
}

// The permission bits a file made now gets, as the umask leaves them. The umask can only be read
// by setting it: for that moment it is the narrowest, so that nothing made meanwhile is opener.
std::uint32_t plain_create_mode() {
  mode_t mask = ::umask(077);
  ::umask(mask);
  return 0666 & ~static_cast<std::uint32_t>(mask);
}

namespace {

// The path of the file an open descriptor reached, links resolved by the system as it opened
// them; false unless that path still names the same file.
bool path_of_open_file(int fd, const struct stat& opened, std::string& path) {
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char buffer[PATH_MAX];
  ssize_t n = ::readlink(link, buffer, sizeof buffer - 1);
  if (n <= 0 || buffer[0] != '/') return false;
  path.assign(buffer, static_cast<std::size_t>(n));
  struct stat named {};
  return ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino;
}

}  // namespace

bool output_file::open_target(const std::string& path, output_target& target) {
  close();
  target = {};
  // A descriptor's file is written through the descriptor: a log that standard output appends to
  // keeps its lines. A pipe or a device behind it is opened afresh below, which reaches the same
  // one with a file description of its own that may be made non-blocking.
  if (int named = named_descriptor(path); named >= 0) {
    struct stat st {};
    if (::fstat(named, &st) != 0) return false;
    if (S_ISREG(st.st_mode)) {
      handle_ = ::fcntl(named, F_DUPFD_CLOEXEC, 3);
      target.direct = true;
      return is_open();
    }
  }
  struct stat before {};
  bool existed = ::stat(path.c_str(), &before) == 0;
  // The system follows the links, so that its protections of shared folders apply; nothing is
  // emptied yet. Without blocking, so that a pipe nobody reads, or a full one, cannot hold off an
  // interrupt: the open makes a file description of its own, the flag reaches no other user.
  for (;;) {
    handle_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (is_open()) break;
    // A named pipe refuses a writer while it has no reader: wait for one, as a plain open does.
    if (errno != ENXIO || !is_fifo(path) || !wait_unless_interrupted(-1)) return false;
  }
  int fd = static_cast<int>(handle_);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    close();
    return false;
  }
  if (!opened_as_checked(fd, path)) {
    close();
    target.planted = true;
    errno = EPERM;
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    target.direct = true;
    return true;
  }
  target.created = !existed;
  if (!path_of_open_file(fd, st, target.replaced) &&
      !(resolve_links(path, target.replaced) && same_file(target.replaced, path))) {
    close();
    errno = ENOENT;
    return false;
  }
  // The bits were chosen for their owner's own file; never set-id or sticky bits on a new one.
  if (st.st_uid == ::geteuid()) {
    target.mode = static_cast<std::uint32_t>(st.st_mode & 0777);
    target.group = static_cast<std::uint32_t>(st.st_gid);
    target.keeps_group = true;
  } else {
    target.mode = plain_create_mode();
  }
  return true;
}

bool output_file::empty_target(const output_target& target) {
  if (target.direct || !is_open()) return false;
  // A rename replaces the file whoever holds it open, so the old document never has to survive.
  bool emptied = ::ftruncate(static_cast<int>(handle_), 0) == 0;
  return close() && emptied;
}

bool output_file::create_new(const std::string& path) {
  close();
  // Readable too, so that what was written can be read again through it (keep_for_reading).
  handle_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  return is_open();
}

bool output_file::keep_for_reading(written_file& into) const {
  into.close();
  if (!is_open()) return false;
  into.handle_ = ::fcntl(static_cast<int>(handle_), F_DUPFD_CLOEXEC, 0);
  return into.is_open();
}

bool written_file::read_at(std::int64_t offset, unsigned char* into, std::size_t count,
                           std::size_t& got) {
  got = 0;
  while (got < count) {
    ssize_t n = ::pread(static_cast<int>(handle_), into + got, count - got,
                        static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

void written_file::close() {
  if (is_open()) ::close(static_cast<int>(handle_));
  handle_ = closed;
}

bool output_file::set_permissions(const output_target& target) {
  if (!is_open()) return false;
  int fd = static_cast<int>(handle_);
  std::uint32_t mode = target.mode;
  // The group that the replaced file's group bits were for keeps them; where the new file cannot
  // have that group (EPERM: the user is no member), no other group gets them. Any other failure
  // is the system's, as is a mode it refuses.
  struct stat st {};
  if (target.keeps_group) {
    if (::fstat(fd, &st) != 0) return false;
    if (st.st_gid != target.group &&
        ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(target.group)) != 0) {
      if (errno != EPERM) return false;
      mode &= ~std::uint32_t{0070};
    }
  }
  return ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
}

bool output_file::write_all(const unsigned char* bytes, std::size_t count) {
  // The 4096-byte chunks go out many to a call: one system call per chunk costs more than the
  // copy itself.
  constexpr std::size_t chunk = 4096;
  constexpr std::size_t chunks_per_call = 1024;
  std::array<iovec, chunks_per_call> chunks;
  std::size_t offset = 0;
  while (offset < count) {
    std::size_t n = 0;
    for (std::size_t at = offset; at < count && n < chunks_per_call; at += chunk, ++n) {
      chunks[n].iov_base = const_cast<unsigned char*>(bytes + at);
      chunks[n].iov_len = count - at < chunk ? count - at : chunk;
    }
    int fd = static_cast<int>(handle_);
    ssize_t written = ::writev(fd, chunks.data(), static_cast<int>(n));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_unless_interrupted(fd)) return false;
      continue;
    }
    if (written <= 0) return false;
    offset += static_cast<std::size_t>(written);  // a short write resumes where it stopped
  }
  return true;
}

bool output_file::flush_to_disk() {
  return is_open() && ::fsync(static_cast<int>(handle_)) == 0;
}

bool output_file::identity(file_id& id) const {
  struct stat st {};
  if (!is_open() || ::fstat(static_cast<int>(handle_), &st) != 0) return false;
  id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return true;
}

bool names_file(const std::string& path, const file_id& id) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         file_id{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)} ==
             id;
}

bool output_file::close() {
  if (!is_open()) return false;
  int fd = static_cast<int>(handle_);
  handle_ = closed;
  return ::close(fd) == 0;
}

bool replace_file(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool remove_file(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

bool flush_folder(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // A file system that has nothing of a folder to flush says EINVAL.
  bool flushed = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return flushed;
}

}  // namespace eulcp::platform
