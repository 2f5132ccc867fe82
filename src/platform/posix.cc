// Linux and the other POSIX systems.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/platform.h"

namespace eulcp::platform {

std::vector<std::string> program_arguments(int argc, char** argv) {
  return {argv, argv + argc};
}

console_session::console_session() = default;
console_session::~console_session() = default;

// Streams carry bytes unchanged here already.
void write_unchanged(std::FILE*) {}

bool file_status(const std::string& path, file_facts& facts) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  facts.kind = S_ISREG(st.st_mode) ? file_kind::regular : file_kind::other;
  facts.size = static_cast<std::int64_t>(st.st_size);
  facts.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
  return true;
}

std::FILE* open_for_reading(const std::string& path) {
  return std::fopen(path.c_str(), "rb");
}

std::string_view path_separators() {
  return "/";
}

bool resolve_links(const std::string& path, std::string& resolved) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) == nullptr) return false;
  resolved = buffer;
  return true;
}

output_file& output_file::operator=(output_file&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    other.handle_ = closed;
  }
  return *this;
}

bool output_file::create_new(const std::string& path) {
  close();
  handle_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  return is_open();
}

bool output_file::open_existing(const std::string& path) {
  close();
  handle_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  return is_open();
}

void output_file::take_mode(std::uint32_t mode) {
  if (is_open()) ::fchmod(static_cast<int>(handle_), static_cast<mode_t>(mode));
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
    ssize_t written = ::writev(static_cast<int>(handle_), chunks.data(), static_cast<int>(n));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    offset += static_cast<std::size_t>(written);  // a short write resumes where it stopped
  }
  return true;
}

bool output_file::close() {
  if (!is_open()) return false;
  int fd = static_cast<int>(handle_);
  handle_ = closed;
  return ::close(fd) == 0;
}

bool empty_before_replace(const std::string& path) {
  // A rename replaces the file whoever holds it open, so the old document never has to survive.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool replace_file(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool remove_file(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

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

}  // namespace

void* load_library(const std::string& name, std::string& problem) {
  void* handle = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle != nullptr) return handle;
  const char* text = ::dlerror();
  if (text != nullptr && !is_plain_absence(text, name)) problem = without_folder(text);
  return nullptr;
}

void* library_symbol(void* library, const char* name) {
  return ::dlsym(library, name);
}

std::vector<std::string> client_library_names() {
  constexpr std::string_view base = "libclntsh.so";
  constexpr std::string_view versions[] = {"23.1", "21.1", "19.1", "18.1", "12.1", "11.1"};
  std::vector<std::string> names;
  names.emplace_back(base);
  for (std::string_view v : versions) names.push_back(std::string(base) + "." + std::string(v));
  const char* home = std::getenv("ORACLE_HOME");  // the client's own variable, not eulcp's
  if (home != nullptr && *home != '\0')
    names.push_back(std::string(home) + "/lib/" + std::string(base));
  return names;
}

std::string_view client_install_hint() {
  return "install Instant Client and set LD_LIBRARY_PATH";
}

}  // namespace eulcp::platform
