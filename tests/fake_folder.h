// An in-memory disk for the set's folder writer and reader, which fails any step it is told to,
// with the errno it is told, or finds the folder changed by someone else where a real folder
// checks that. Every step it takes is logged, so that a test can see their order.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folders.h"

namespace eulcp::testing {

enum class fake_step {
  create,             // the hidden folder made and checked to be the one made
  make_folder,        // an owner's folder inside
  create_file,        // a file inside
  write,              // bytes into a file
  flush_file,         // a file's bytes to the disk
  close,              // a file closed
  flush_file_system,  // everything written to the disk in one step
  flush,              // a folder's entries to the disk
  rename_inside,      // a file renamed inside
  check_before_move,  // the hidden name still leads to the folder
  move,               // the rename into place
  check_after_move,   // the target's name leads to the folder
  flush_place,        // the target's parent to the disk
  remove,             // the hidden folder removed
  open,               // a file opened for reading
  read,               // bytes read
  seek,
};

// What fails: the nth step of its kind (from 1) whose name holds `name`.
struct fake_fault {
  fake_step step;
  std::string_view name;
  int nth = 1;
  int error = EIO;  // 0: the folder was changed by someone else
};

// What a folder of the disk holds: its folders and files, by paths relative to it ("A/B").
struct fake_tree {
  std::set<std::string> folders;
  std::map<std::string, std::string> files;
  bool operator==(const fake_tree&) const = default;
};

class fake_disk {
 public:
  // The folders of the disk by their paths, as the writer and reader name them.
  std::map<std::string, fake_tree> places;
  // Paths that hold something else than a folder.
  std::set<std::string> not_folders;
  // Whether it can flush everything at once (else each file is flushed as it is written).
  bool flushes_file_system = true;
  std::vector<fake_fault> faults;
  // Called as each step begins: someone else's change at that moment.
  std::function<void(fake_step, const std::string& name)> meanwhile;
  // "STEP NAME" for every step taken, in order; failed steps end in " failed".
  std::vector<std::string> log;

  // Whether the step fails now (errno then set); counts it and logs it.
  bool fails(fake_step step, const std::string& name, bool& changed) {
    changed = false;
    if (meanwhile) meanwhile(step, name);
    std::string entry = std::string(step_name(step)) + " " + name;
    for (fake_fault& f : faults) {
      if (f.step != step || name.find(f.name) == std::string::npos || f.nth <= 0) continue;
      if (--f.nth > 0) continue;
      log.push_back(entry + " failed");
      changed = f.error == 0;
      errno = f.error;
      return true;
    }
    log.push_back(entry);
    return false;
  }
  bool fails(fake_step step, const std::string& name) {
    bool changed = false;
    return fails(step, name, changed);
  }

  // A switch, so that a step without its name does not compile warning-free.
  static const char* step_name(fake_step step) {
    switch (step) {
      case fake_step::create:
        return "create";
      case fake_step::make_folder:
        return "make_folder";
      case fake_step::create_file:
        return "create_file";
      case fake_step::write:
        return "write";
      case fake_step::flush_file:
        return "flush_file";
      case fake_step::close:
        return "close";
      case fake_step::flush_file_system:
        return "flush_file_system";
      case fake_step::flush:
        return "flush";
      case fake_step::rename_inside:
        return "rename_inside";
      case fake_step::check_before_move:
        return "check_before_move";
      case fake_step::move:
        return "move";
      case fake_step::check_after_move:
        return "check_after_move";
      case fake_step::flush_place:
        return "flush_place";
      case fake_step::remove:
        return "remove";
      case fake_step::open:
        return "open";
      case fake_step::read:
        return "read";
      case fake_step::seek:
        return "seek";
    }
    return "?";
  }

  static bool holds(const fake_tree& tree, const std::string& name) {
    return tree.folders.count(name) != 0 || tree.files.count(name) != 0;
  }
};

// A file written inside a fake folder.
class fake_output {
 public:
  bool write_all(const unsigned char* bytes, std::size_t count) {
    if (!is_open() || disk_->fails(fake_step::write, relative_)) return false;
    disk_->places.at(place_).files.at(relative_).append(reinterpret_cast<const char*>(bytes),
                                                        count);
    return true;
  }
  bool flush_to_disk() { return is_open() && !disk_->fails(fake_step::flush_file, relative_); }
  bool close() {
    if (!is_open()) return false;
    fake_disk* disk = disk_;
    disk_ = nullptr;
    return !disk->fails(fake_step::close, relative_);
  }
  bool is_open() const { return disk_ != nullptr; }

 private:
  friend class fake_held_folder;
  fake_disk* disk_ = nullptr;
  std::string place_, relative_;
};

// A held folder on the fake disk: made as a hidden folder, filled, and moved into place.
class fake_held_folder {
 public:
  using file_type = fake_output;

  explicit fake_held_folder(fake_disk& disk) : disk_(disk) {}
  fake_held_folder(const fake_held_folder&) = delete;
  fake_held_folder& operator=(const fake_held_folder&) = delete;
  // Unless it was moved into place, it goes when the object goes, as a real one does.
  ~fake_held_folder() { remove(); }

  platform::folder_state state_of(const std::string& path) const {
    if (disk_.not_folders.count(path) != 0) return platform::folder_state::not_a_folder;
    auto at = disk_.places.find(path);
    if (at == disk_.places.end()) return platform::folder_state::missing;
    return at->second == fake_tree{} ? platform::folder_state::empty_folder
                                     : platform::folder_state::not_empty;
  }
  platform::folder_outcome create(const std::string& path, const std::string& target) {
    bool changed = false;
    if (disk_.fails(fake_step::create, path, changed)) {
      // Someone else's folder took the name: it is theirs, and stays.
      if (changed) disk_.places[path].files["theirs"] = "";
      return changed ? platform::folder_outcome::changed : platform::folder_outcome::failed;
    }
    if (disk_.places.count(path) != 0) {
      errno = EEXIST;
      return platform::folder_outcome::failed;
    }
    disk_.places[path];
    path_ = where_ = path;
    target_ = target;
    return platform::folder_outcome::done;
  }
  bool make_folder(const std::string& name) {
    if (!is_open() || disk_.fails(fake_step::make_folder, name)) return false;
    if (disk_.holds(tree(), name)) return taken();
    tree().folders.insert(name);
    return true;
  }
  bool create_file(const std::string& relative, fake_output& file) {
    file.close();
    if (!is_open() || disk_.fails(fake_step::create_file, relative)) return false;
    std::size_t slash = relative.rfind('/');
    if (slash != std::string::npos && tree().folders.count(relative.substr(0, slash)) == 0) {
      errno = ENOENT;
      return false;
    }
    if (disk_.holds(tree(), relative)) return taken();
    tree().files[relative];
    file.disk_ = &disk_;
    file.place_ = where_;
    file.relative_ = relative;
    return true;
  }
  bool rename_inside(const std::string& from, const std::string& to) {
    if (!is_open() || disk_.fails(fake_step::rename_inside, from + " " + to)) return false;
    auto node = tree().files.extract(from);
    if (node.empty()) {
      errno = ENOENT;
      return false;
    }
    node.key() = to;
    tree().files.insert_or_assign(to, std::move(node.mapped()));
    return true;
  }
  bool flush(const std::string& relative) {
    return is_open() && !disk_.fails(fake_step::flush, relative);
  }
  bool can_flush_file_system() const { return disk_.flushes_file_system; }
  bool flush_file_system() { return is_open() && !disk_.fails(fake_step::flush_file_system, ""); }
  platform::folder_outcome move_into_place() {
    using platform::folder_outcome;
    if (!is_open()) return folder_outcome::failed;
    bool changed = false;
    if (disk_.fails(fake_step::check_before_move, path_, changed))
      return changed ? folder_outcome::changed : folder_outcome::failed;
    if (disk_.fails(fake_step::move, target_)) return folder_outcome::failed;
    auto node = disk_.places.extract(path_);
    node.key() = target_;
    disk_.places.insert_or_assign(target_, std::move(node.mapped()));
    where_ = target_;
    if (disk_.fails(fake_step::check_after_move, target_, changed))
      return changed ? folder_outcome::changed : folder_outcome::failed;
    path_.clear();
    where_.clear();
    return folder_outcome::done;
  }
  bool flush_place() const { return !disk_.fails(fake_step::flush_place, target_); }
  // Empties the folder wherever it went; the folder itself goes only from its hidden name.
  bool remove() {
    if (!is_open()) return true;
    if (disk_.fails(fake_step::remove, path_)) return false;
    tree() = {};
    if (where_ == path_) disk_.places.erase(path_);
    path_.clear();
    where_.clear();
    return true;
  }
  const std::string& path() const { return path_; }
  bool is_open() const { return !where_.empty(); }

 private:
  fake_tree& tree() { return disk_.places.at(where_); }
  static bool taken() {
    errno = EEXIST;
    return false;
  }

  fake_disk& disk_;
  std::string path_;   // the hidden name, until in place
  std::string where_;  // where the folder is, while it is held
  std::string target_;
};

// A file read from the fake disk: its size is the one it had when it was opened, its bytes are
// those the disk holds when they are read.
class fake_input {
 public:
  std::int64_t size() const { return size_; }
  bool read(unsigned char* into, std::size_t count, std::size_t& got) {
    got = 0;
    if (disk_ == nullptr || disk_->fails(fake_step::read, relative_)) return false;
    const std::string& bytes = disk_->places.at(place_).files.at(relative_);
    if (at_ < bytes.size()) got = std::min(count, bytes.size() - at_);
    std::memcpy(into, bytes.data() + at_, got);
    at_ += got;
    return true;
  }
  bool seek(std::int64_t offset) {
    if (disk_ == nullptr || disk_->fails(fake_step::seek, relative_)) return false;
    at_ = static_cast<std::size_t>(offset);
    return true;
  }

 private:
  friend class fake_files;
  fake_disk* disk_ = nullptr;
  std::string place_, relative_;
  std::int64_t size_ = 0;
  std::size_t at_ = 0;
};

// The files of the fake disk's folders, opened for reading.
class fake_files {
 public:
  using file_type = fake_input;

  explicit fake_files(fake_disk& disk) : disk_(disk) {}

  bool missing(const std::string& folder) const { return disk_.places.count(folder) == 0; }

  bool open(const std::string& folder, std::string_view relative, fake_input& file) {
    std::string name(relative);
    file = fake_input{};
    if (disk_.fails(fake_step::open, name)) return false;
    auto place = disk_.places.find(folder);
    if (place == disk_.places.end() || place->second.files.count(name) == 0) {
      errno = ENOENT;
      return false;
    }
    file.disk_ = &disk_;
    file.place_ = folder;
    file.relative_ = name;
    file.size_ = static_cast<std::int64_t>(place->second.files.at(name).size());
    return true;
  }

 private:
  fake_disk& disk_;
};

}  // namespace eulcp::testing
