#include "transfer/copy/workbook_file.h"

#include <cerrno>
#include <random>
#include <string_view>

#include "transfer/copy/hidden_name.h"

namespace eulcp {
namespace {

// Creates the new file beside `target`, never following a link and never reusing a name.
bool create_beside(const std::string& target, platform::output_file& file, std::string& created) {
  return create_hidden_beside(
      target, [&file](const std::string& name) { return file.create_new(name); }, created);
}

}  // namespace

workbook_file_writer::~workbook_file_writer() {
  file_.close();
  if (!temporary_.empty()) platform::remove_file(temporary_);
}

bool workbook_file_writer::discard(std::string& left) {
  file_.close();
  bool removed = temporary_.empty() || platform::remove_file(temporary_);
  if (!removed) left = temporary_;
  temporary_.clear();
  return removed;
}

bool workbook_file_writer::open(std::string_view path) {
  if (path.empty()) {
    errno = ENOENT;  // what the system says of an empty path
    return false;
  }
  platform::output_file opened;
  if (!opened.open_target(std::string(path), target_)) return false;
  if (target_.direct) {
    file_ = std::move(opened);
    return true;
  }
  // The new file first: a folder that refuses it leaves the old file as it was.
  if (!create_beside(target_.replaced, file_, temporary_)) {
    opened.close();
    if (target_.created) platform::remove_file(target_.replaced);
    return false;
  }
  if (!opened.empty_target(target_)) {
    file_.close();
    platform::remove_file(temporary_);
    temporary_.clear();
    return false;
  }
  return true;
}

bool workbook_file_writer::write(const unsigned char* bytes, std::size_t count) {
  return file_.write_all(bytes, count);
}

workbook_file_writer::committed workbook_file_writer::commit() {
  if (temporary_.empty()) return file_.close() ? committed::done : committed::not_written;
  // Whole on the disk before it takes the old file's place, so that a power cut leaves the one
  // or the other.
  if (!file_.flush_to_disk()) return committed::not_written;
  if (!file_.set_permissions(target_)) return committed::not_written;
  platform::file_id written;
  if (!file_.identity(written)) return committed::not_written;
  if (!file_.close()) return committed::not_written;
  // Whoever may write in the folder may rename another file under the hidden name; whatever is
  // there then is not the dump's to put in place, nor to remove.
  if (!platform::names_file(temporary_, written)) {
    temporary_.clear();
    return committed::changed;
  }
  if (!platform::replace_file(temporary_, target_.replaced)) return committed::not_written;
  temporary_.clear();
  if (!platform::names_file(target_.replaced, written)) return committed::changed;
  return platform::flush_folder(platform::folder_of(target_.replaced)) ? committed::done
                                                                       : committed::not_written;
}

}  // namespace eulcp
