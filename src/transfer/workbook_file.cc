#include "transfer/workbook_file.h"

#include <string_view>

#include "transfer/hidden_name.h"

namespace eulcp {
namespace {

// Creates the new file beside `target`, never following a link and never reusing a name.
bool create_beside(const std::string& target, platform::output_file& file, std::string& created) {
  return create_hidden_beside(
      target, [&file](const std::string& name) { return file.create_new(name); }, created);
}

}  // namespace

workbook_file_writer::~workbook_file_writer() {
  discard();
}

void workbook_file_writer::discard() {
  file_.close();
  if (!temporary_.empty()) platform::remove_file(temporary_);
  temporary_.clear();
}

bool workbook_file_writer::open(std::string_view path) {
  if (path.empty()) return false;
  target_ = std::string(path);
  platform::file_facts facts;
  bool exists = platform::file_status(target_, facts);
  if (exists && facts.kind != platform::file_kind::regular) return file_.open_existing(target_);
  if (exists || platform::is_link(target_)) {
    // A rename replaces a link itself, so work on the file that the link names, also one that
    // does not exist yet.
    std::string resolved;
    if (!platform::resolve_links(target_, resolved)) return false;
    target_ = resolved;
  }
  // The new file first: a folder that refuses it leaves the old file as it was.
  if (!create_beside(target_, file_, temporary_)) return false;
  if (!platform::empty_before_replace(target_)) {
    discard();
    return false;
  }
  if (exists) file_.take_mode(facts.mode);  // the replaced file keeps its permissions
  return true;
}

bool workbook_file_writer::write(const unsigned char* bytes, std::size_t count) {
  return file_.write_all(bytes, count);
}

bool workbook_file_writer::commit() {
  if (!file_.close()) return false;
  if (temporary_.empty()) return true;
  if (!platform::replace_file(temporary_, target_)) return false;
  temporary_.clear();
  return true;
}

}  // namespace eulcp
