#include "transfer/workbook_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

namespace eulcp {
namespace {

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_name_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates a new file beside `target`, never following a link and never reusing a name.
int create_beside(const std::string& target, std::string& created) {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 pick(seed());
  std::uniform_int_distribution<int> letter(0, sizeof letters - 2);
  std::string stem = directory_of(target) + "/." + base_name_of(target) + ".eulcp-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem;
    for (int i = 0; i < 8; ++i) name.push_back(letters[letter(pick)]);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      created = std::move(name);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

workbook_file_writer::~workbook_file_writer() {
  discard();
}

void workbook_file_writer::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool workbook_file_writer::open(std::string_view path) {
  if (path.empty()) return false;
  target_ = std::string(path);
  struct stat st {};
  bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    return fd_ >= 0;
  }
  if (exists) {
    // Rename replaces a link itself, so work on the file that the link names.
    char resolved[PATH_MAX];
    if (::realpath(target_.c_str(), resolved) == nullptr) return false;
    target_ = resolved;
  }
  // The new file first: a folder that refuses it leaves the old file as it was.
  fd_ = create_beside(target_, temporary_);
  if (fd_ < 0) return false;
  // Empty what is there now, so that an interrupted dump never leaves an older document behind.
  int emptied = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (emptied < 0) {
    discard();
    return false;
  }
  ::close(emptied);
  if (exists) ::fchmod(fd_, st.st_mode & 07777);  // the replaced file keeps its permissions
  return true;
}

bool workbook_file_writer::write(const unsigned char* bytes, std::size_t count) {
  // The chunks go out many to a call: one system call per chunk costs more than the copy itself.
  constexpr std::size_t chunks_per_call = 1024;
  std::array<iovec, chunks_per_call> chunks;
  std::size_t offset = 0;
  while (offset < count) {
    std::size_t n = 0;
    for (std::size_t at = offset; at < count && n < chunks_per_call; at += write_chunk, ++n) {
      chunks[n].iov_base = const_cast<unsigned char*>(bytes + at);
      chunks[n].iov_len = count - at < write_chunk ? count - at : write_chunk;
    }
    ssize_t written = ::writev(fd_, chunks.data(), static_cast<int>(n));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    offset += static_cast<std::size_t>(written);  // a short write resumes where it stopped
  }
  return true;
}

bool workbook_file_writer::commit() {
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return false;
  if (temporary_.empty()) return true;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
  temporary_.clear();
  return true;
}

}  // namespace eulcp
