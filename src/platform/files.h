// Files: reading one, the dump's output file and its replace, removal, whether two paths name one
// file, a file's status, and what reaches the disk. Paths are UTF-8 everywhere; each platform
// converts at its own edge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace eulcp::platform {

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
  // The open was refused: file= was a link or a FIFO that another user put in a shared folder.
  bool planted = false;
  // POSIX: the permission bits the finished file gets, and the group where it is to be kept.
  std::uint32_t mode = 0;
  std::uint32_t group = 0;
  bool keeps_group = false;
};

// Which file a descriptor or a name reaches: device and inode, or volume and file index.
struct file_id {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const file_id&) const = default;
};

// Whether `path` names the file `id` is, a link at its end not followed: a name that another user
// has moved a file of their own under, or a link, names another file.
bool names_file(const std::string& path, const file_id& id);

// Whether the file SQLite would play into the embedded EUL `eul` at its next read (its -journal
// or -wal, `journal`) may be trusted: there is none, or it is a file (no link) that the EUL file's
// owner or the administrator (root) owns. Whoever may write in an EUL's folder may put one there.
bool journal_belongs_with(const std::string& eul, const std::string& journal);

// Whether `path` names a symbolic link or a FIFO that a user other than the running one (the
// administrator aside) put in a folder that others may write, as the kernel's protections of
// shared folders would refuse it: it is never written or read through.
bool planted_in_shared_folder(const std::string& path);

// Notes which descriptors the process was started with, before it opens any of its own.
void note_inherited_descriptors();
// Whether `path` reaches a descriptor of the run's own (one it opened itself: an interrupt's
// pipe, an EUL's file, a client's socket) rather than one it was given; with `reading`, also
// its own standard output and standard error, which a load would wait on for ever.
bool names_run_descriptor(const std::string& path, bool reading);

// A file the dump writes; closed when the object goes.
// A file written, read again through a descriptor of the one it was written with, whatever has
// happened to its name since.
class written_file {
 public:
  written_file() = default;
  written_file(written_file&& other) noexcept : handle_(other.handle_) { other.handle_ = closed; }
  written_file& operator=(written_file&& other) noexcept {
    if (this != &other) {
      close();
      handle_ = other.handle_;
      other.handle_ = closed;
    }
    return *this;
  }
  written_file(const written_file&) = delete;
  written_file& operator=(const written_file&) = delete;
  ~written_file() { close(); }

  // Up to `count` bytes from `offset` on, fewer only at the file's end; false when a read fails.
  bool read_at(std::int64_t offset, unsigned char* into, std::size_t count, std::size_t& got);
  void close();
  bool is_open() const { return handle_ != closed; }

 private:
  friend class output_file;  // which keeps it
  static constexpr std::intptr_t closed = -1;
  std::intptr_t handle_ = closed;
};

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
  // has them; false, with errno, when the system refused them.
  bool set_permissions(const output_target& target);
  // Writes every byte, resuming after short writes; false at the first failure, and when an
  // interrupt comes while a pipe or device is not taking the bytes.
  bool write_all(const unsigned char* bytes, std::size_t count);
  // Makes what was written reach the disk before anything else happens to the file; false when
  // the platform says it did not.
  bool flush_to_disk();
  // Which file it is; false when that cannot be read.
  bool identity(file_id& id) const;
  // A file made by create_new, kept readable in `into` after it is closed and renamed; false where
  // the platform cannot keep it (Windows replaces no file that is held open).
  bool keep_for_reading(written_file& into) const;
  // False when the file was not open or the close failed.
  bool close();
  bool is_open() const { return handle_ != closed; }

 private:
  friend class held_folder;  // which makes its files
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

}  // namespace eulcp::platform
