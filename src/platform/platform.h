// What differs between the platforms eulcp runs on, and nothing else. Texts and paths are UTF-8
// everywhere; each platform converts at its own edge. One implementation file per platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace eulcp::platform {

// ---- The process

// The command line as UTF-8 texts, the program path first.
std::vector<std::string> program_arguments(int argc, char** argv);

// Puts the console into the state the run prints in, and back as it was at the end.
class console_session {
 public:
  console_session();
  ~console_session();
  console_session(const console_session&) = delete;
  console_session& operator=(const console_session&) = delete;

 private:
  unsigned previous_ = 0;
};

// Makes a stream write its bytes as they are, line ends included: a text that must keep its own
// CR LF (CSV) is not to have them translated again.
void write_unchanged(std::FILE* stream);

// ---- Interrupts

// What the first interrupt calls, with the signal's number (2 for Ctrl+C on every platform, so
// that 128 + the number is the exit status). It runs on a thread of its own, never inside a
// signal handler, and may take its time.
using interrupt_reaction = void (*)(int signal_number);

// From here on SIGINT, SIGTERM and SIGHUP (on Windows Ctrl+C, Ctrl+Break and a closing console)
// no longer end the process: the first calls `react`. A second Ctrl+C ends the process at once,
// as the first would have done before. An interrupt that the process was started to ignore
// (nohup) stays ignored.
void watch_interrupts(interrupt_reaction react);

// The signal's number of the first interrupt, 0 while none has come. It is set before the
// reaction runs.
int interrupt_received();

// A write into a pipe whose reader has gone fails like any failed write, instead of ending the
// process.
void ignore_broken_pipes();

// ---- Files

enum class file_kind { missing, regular, other };

struct file_facts {
  file_kind kind = file_kind::missing;
  std::int64_t size = 0;
  std::uint32_t mode = 0;  // permission bits, where the platform has them
};

// The status of the file a path names, links followed. False, with errno set, when it cannot be
// read (a missing file among the reasons).
bool file_status(const std::string& path, file_facts& facts);

// Opened for reading in binary mode; null, with errno set, when it cannot be.
std::FILE* open_for_reading(const std::string& path);

// A file that is not a regular one (a pipe, a named pipe, a terminal, a device), read to its end;
// closed when the object goes.
class input_stream {
 public:
  input_stream() = default;
  input_stream(const input_stream&) = delete;
  input_stream& operator=(const input_stream&) = delete;
  ~input_stream() { close(); }

  // Opens without waiting for a named pipe's writer. A named descriptor (/dev/stdin, /dev/fd/N,
  // /proc/self/fd/N) is read through the descriptor. False, with errno set, when it cannot be.
  bool open(const std::string& path);
  // Reads at most `most` bytes, waiting for them as long as no interrupt comes: the number read,
  // 0 at the end, -1 when the read failed or an interrupt came.
  std::ptrdiff_t read_some(unsigned char* into, std::size_t most);

 private:
  void close();
  static constexpr std::intptr_t closed = -1;
  std::intptr_t handle_ = closed;
};

// The characters that separate the folders of a path.
std::string_view path_separators();

// The folder part of a path ("." when it names none) and the name at its end.
inline std::string folder_of(const std::string& path) {
  std::size_t at = path.find_last_of(path_separators());
  if (at == std::string::npos) return ".";
  return path.substr(0, at == 0 ? 1 : at);
}
inline std::string name_of(const std::string& path) {
  std::size_t at = path.find_last_of(path_separators());
  return at == std::string::npos ? path : path.substr(at + 1);
}

// The file that a path names once its links are followed, also where the last link points at a
// file that does not exist yet (its folder must); false when that cannot be found out.
bool resolve_links(const std::string& path, std::string& resolved);

// Whether two paths name one file: the same file (device and inode, or volume and file index)
// where both exist, the same place once links are followed where neither does.
bool same_file(const std::string& a, const std::string& b);

// What the dump found at file= when it opened it.
struct output_target {
  // Written in place: a pipe, a terminal, a device, a file that a named descriptor has open
  // (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N), the console (CON, CONOUT$).
  bool direct = false;
  // Otherwise the file that the finished document takes the place of. On POSIX systems it is the
  // one the system's own open reached, links followed by the system with its protections; on
  // Windows the name itself, so that a link there is replaced rather than written through.
  std::string replaced;
  // The open made it, empty, where nothing was.
  bool created = false;
  // POSIX: the permission bits the finished file gets, and the group where it is to be kept.
  std::uint32_t mode = 0;
  std::uint32_t group = 0;
  bool keeps_group = false;
};

// A file the dump writes; closed when the object goes.
class output_file {
 public:
  output_file() = default;
  output_file(output_file&& other) noexcept : handle_(other.handle_) { other.handle_ = closed; }
  output_file& operator=(output_file&& other) noexcept {
    if (this != &other) {
      close();
      handle_ = other.handle_;
      other.handle_ = closed;
    }
    return *this;
  }
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;
  ~output_file() { close(); }

  // Opens what file= names, as the system opens it, and says what it found; nothing that was
  // there changes. A direct target is then open for writing; a pipe that nobody reads yet is
  // waited for, until an interrupt comes. False, with errno set, when the system refuses.
  bool open_target(const std::string& path, output_target& target);
  // Empties the target that open_target found, so that a dump that does not complete never
  // leaves an older document behind; closes it. Where another program holds the file so that it
  // cannot be replaced, it is left as it is: the replace will fail and the old document must
  // survive that.
  bool empty_target(const output_target& target);
  // A new file that did not exist, never reached through a link, readable by its owner only
  // until set_permissions(). False when the name is taken (errno EEXIST) or the folder refuses it.
  bool create_new(const std::string& path);
  // Gives the file the permissions that the target's replacement is to have, where the platform
  // has them.
  void set_permissions(const output_target& target);
  // Writes every byte, resuming after short writes; false at the first failure, and when an
  // interrupt comes while a pipe or device is not taking the bytes.
  bool write_all(const unsigned char* bytes, std::size_t count);
  // Makes what was written reach the disk before anything else happens to the file; false when
  // the platform says it did not.
  bool flush_to_disk();
  // False when the file was not open or the close failed.
  bool close();
  bool is_open() const { return handle_ != closed; }

 private:
  static constexpr std::intptr_t closed = -1;
  std::intptr_t handle_ = closed;  // the platform's descriptor or handle
};

// Moves `from` over `to` in one step. On Windows an existing `to` that is no link keeps its
// security descriptor (who may read it), and a move to a new name is written through to the disk.
bool replace_file(const std::string& from, const std::string& to);

bool remove_file(const std::string& path);

// Makes a folder's entries (a file renamed into it, a file created) reach the disk, where the
// platform needs that asked of the folder itself; true where it does not.
bool flush_folder(const std::string& path);

// ---- Shared libraries

// A library opened for the rest of the process; null when it cannot be. `problem` is left empty
// when there is no such library, and else says why one that is there did not load.
void* load_library(const std::string& name, std::string& problem);
void* library_symbol(void* library, const char* name);

// The names the Oracle client is installed under on this platform, most usual first.
std::vector<std::string> client_library_names();

// What an administrator does to make the client found, for the no-client message.
std::string_view client_install_hint();

}  // namespace eulcp::platform
