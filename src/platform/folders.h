// Folders: what a path names, a folder's removal, and the folder of a set held open while it is
// written and read. Paths are UTF-8 everywhere; each platform converts at its own edge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace eulcp::platform {

enum class folder_state { missing, empty_folder, not_a_folder, not_empty, unreadable };

// What making a folder or moving it into place came to; changed: by someone else.
enum class folder_outcome { done, failed, changed };

// What a path names, a link at its end not followed: a link (wherever it points) and anything
// but a folder are "not_a_folder"; a folder that holds something is "not_empty"; a path whose
// state cannot be read (a folder on the way that cannot be searched, a folder that cannot be
// listed, a share out of reach) is "unreadable", with errno set.
folder_state state_of_folder(const std::string& path);

// Removes a folder and everything in it; links inside are removed, never followed.
bool remove_folder_tree(const std::string& path);

// A new folder held open while it is filled, so that nobody who may write beside it can put
// anything else in its place: everything inside is made through the open folder (POSIX: its
// descriptor; Windows: a handle that lets nobody rename or delete it), never through a path that
// someone else could redirect, and the name is checked to lead to it again around the rename.
// Unless it was moved into place, it goes when the object goes, with what was made inside.
class held_folder {
 public:
  using outcome = folder_outcome;
  using file_type = output_file;  // what create_file() opens

  held_folder() = default;
  held_folder(const held_folder&) = delete;
  held_folder& operator=(const held_folder&) = delete;
  ~held_folder() { remove(); }

  // Makes `path`, readable by its owner only, to take the place of `target` (a missing name or
  // an empty folder beside it) later, and opens it without following a link. "changed" unless it
  // is the folder made: a folder, the running user's, its owner's only, empty. "failed" with
  // errno (EEXIST when the name is taken, ENAMETOOLONG) when it could not be made; what was made
  // is then removed again.
  outcome create(const std::string& path, const std::string& target);
  // What a target's path names now, as state_of_folder() says.
  static folder_state state_of(const std::string& path) { return state_of_folder(path); }
  // A new folder inside, named `name`; false with errno (EEXIST when the name is taken).
  bool make_folder(const std::string& name);
  // A new file at `relative` ("NAME" or "FOLDER/NAME") inside, never reached through a link,
  // with the permissions that the folder in place is to give it. False with errno (EEXIST).
  bool create_file(const std::string& relative, output_file& file);
  // Renames a file inside to a name that is free.
  bool rename_inside(const std::string& from, const std::string& to);
  // Makes the entries of the folder (`relative` empty) or of a folder inside reach the disk.
  bool flush(const std::string& relative = "");
  // Whether everything written inside can be made to reach the disk in one step: a writer of
  // many files then flushes them all at the end instead of each one as it is written, which
  // costs a disk round trip per file.
  static bool can_flush_file_system();
  // That step: false when it failed or a write since create() did not reach the disk.
  bool flush_file_system();
  // Gives the folder the permissions it is to have in place, checks that its name still leads
  // to it, moves it to the target, and checks that the target's name now does.
  outcome move_into_place();
  // Once in place: makes the move reach the disk by flushing the folder that holds the target.
  bool flush_place() const { return flush_folder(folder_of(target_)); }
  // Removes what is inside and then the folder, where its name still leads to it; true when
  // nothing is left (also when nothing was made).
  bool remove();

  const std::string& path() const { return path_; }
  bool is_open() const { return handle_ != closed; }

 private:
  static constexpr std::intptr_t closed = -1;
  std::intptr_t handle_ = closed;  // the platform's descriptor or handle
  std::string path_;               // empty until made, and again once in place or removed
  std::string target_;
  std::uint64_t device_ = 0, file_ = 0;  // which folder it is
  // POSIX: the bits and group that the folder and what is inside are to get in place.
  std::uint32_t mode_ = 0, group_ = 0;
  bool keeps_mode_ = false, keeps_group_ = false;
};

// A regular file read from inside a folder; closed when the object goes.
class inside_file {
 public:
  inside_file() = default;
  inside_file(const inside_file&) = delete;
  inside_file& operator=(const inside_file&) = delete;
  ~inside_file() { close(); }

  // Opens `relative` (its parts separated by "/") inside `folder` only when it is a regular file
  // reached through no link: neither the file nor a folder between `folder` and it may be one
  // (`folder` itself is taken as it is named). False, with errno set (ENOENT when it is missing),
  // otherwise.
  bool open(const std::string& folder, std::string_view relative);
  // The file's size when it was opened.
  std::int64_t size() const { return size_; }
  // Reads up to `count` bytes, fewer only at the file's end; false when a read fails.
  bool read(unsigned char* into, std::size_t count, std::size_t& got);
  // The next read begins `offset` bytes into the file.
  bool seek(std::int64_t offset);
  void close();
  bool is_open() const { return handle_ != closed; }

 private:
  static constexpr std::intptr_t closed = -1;
  std::intptr_t handle_ = closed;
  std::int64_t size_ = 0;
};

// The files inside folders, each opened as inside_file::open() opens it.
struct inside_files {
  using file_type = inside_file;
  bool open(const std::string& folder, std::string_view relative, inside_file& file) {
    return file.open(folder, relative);
  }
  // Whether nothing is at the folder's path.
  bool missing(const std::string& folder) const {
    return state_of_folder(folder) == folder_state::missing;
  }
};

}  // namespace eulcp::platform
