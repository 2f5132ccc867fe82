#include "transfer/set_folder_writer.h"

#include <cerrno>

#include "transfer/hidden_name.h"
#include "transfer/sha256_text.h"
#include "transfer/transfer_messages.h"

namespace eulcp {
namespace {

// The folder's path without separators at its end, which would put the hidden folder inside
// it: "out/" is "out", "/" stays "/".
std::string without_trailing_separators(std::string_view folder) {
  std::string_view separators = platform::path_separators();
  std::size_t end = folder.find_last_not_of(separators);
  if (end == std::string_view::npos) return std::string(folder.substr(0, 1));
  return std::string(folder.substr(0, end + 1));
}

bool write_text(platform::output_file& file, const std::string& text) {
  return file.write_all(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

bool flush_and_close(platform::output_file& file, bool flush) {
  return !file.is_open() || ((!flush || file.flush_to_disk()) && file.close());
}

}  // namespace

set_folder_writer::~set_folder_writer() {
  workbooks_.close();
  shares_.close();
  if (!hidden_.empty()) platform::remove_folder_tree(hidden_);
}

bool set_folder_writer::fail() {
  if (!failed_) print_output_not_written();
  failed_ = true;
  return false;
}

std::string set_folder_writer::inside(std::string_view relative) const {
  return hidden_ + "/" + std::string(relative);
}

bool set_folder_writer::open(std::string_view folder, bool with_shares) {
  if (!hidden_.empty() || failed_) return false;
  target_ = without_trailing_separators(folder);
  std::string name = platform::name_of(target_);
  if (name.empty() || name == "." || name == "..") {
    // The folder would be renamed over itself or its parent.
    print_output_not_opened();
    return false;
  }
  platform::folder_state state = platform::state_of_folder(target_);
  if (state != platform::folder_state::missing && state != platform::folder_state::empty_folder) {
    print_output_folder_not_empty(folder);
    return false;
  }
  if (!create_hidden_beside(target_, platform::create_private_folder, hidden_)) {
    hidden_.clear();
    print_output_not_opened();
    return false;
  }
  flush_at_end_ = flush_.start(hidden_);
  if (!workbooks_.create_new(inside(workbooks_manifest_name)) ||
      !write_text(workbooks_, workbooks_header()))
    return fail();
  workbooks_.give_default_mode();
  if (with_shares &&
      (!shares_.create_new(inside(shares_manifest_name)) || !write_text(shares_, shares_header())))
    return fail();
  if (with_shares) shares_.give_default_mode();
  return true;
}

// Creates the record's file, and its owner's folder when it is the first of its owner. A name
// that the file system takes for one already there, although it differs from every name here,
// is given up for another.
bool set_folder_writer::make_file(manifest_workbook& record, platform::output_file& file) {
  record.file = names_.next(record.owner, record.name);
  constexpr int most_tries = 1000;
  for (int attempt = 0; attempt < most_tries; ++attempt) {
    if (names_.last_made_folder()) {
      std::string owner_folder = record.file.substr(0, record.file.find('/'));
      if (!platform::create_folder(inside(owner_folder))) {
        if (errno != EEXIST) return false;
        record.file = names_.retry(true);
        continue;
      }
      folders_.push_back(owner_folder);
    }
    if (file.create_new(inside(record.file))) {
      file.give_default_mode();  // the hidden folder keeps it to its owner meanwhile
      return true;
    }
    if (errno != EEXIST) return false;
    record.file = names_.retry(false);
  }
  return false;
}

bool set_folder_writer::add(manifest_workbook& record, const unsigned char* bytes,
                            std::size_t count) {
  if (hidden_.empty() || failed_) return false;
  platform::output_file file;
  if (!make_file(record, file) || !file.write_all(bytes, count) ||
      (!flush_at_end_ && !file.flush_to_disk()) || !file.close())
    return fail();
  record.bytes = static_cast<std::int64_t>(count);
  if (!sha256_hex(bytes, count, record.sha256)) return fail();
  if (!write_text(workbooks_, workbook_record(record))) return fail();
  return true;
}

bool set_folder_writer::add_share(const manifest_share& share) {
  if (hidden_.empty() || failed_ || !shares_.is_open()) return false;
  if (!write_text(shares_, share_record(share))) return fail();
  return true;
}

bool set_folder_writer::commit() {
  if (hidden_.empty() || failed_) return false;
  if (!flush_and_close(workbooks_, !flush_at_end_) || !flush_and_close(shares_, !flush_at_end_))
    return fail();
  if (flush_at_end_ && !flush_.flush()) return fail();
  for (const std::string& owner_folder : folders_)
    if (!platform::flush_folder(inside(owner_folder))) return fail();
  if (!platform::flush_folder(hidden_) || !platform::give_default_folder_mode(hidden_) ||
      !platform::rename_folder(hidden_, target_))
    return fail();
  hidden_.clear();
  // The set is in place; this only makes its name last through a power cut sooner.
  platform::flush_folder(platform::folder_of(target_));
  return true;
}

}  // namespace eulcp
