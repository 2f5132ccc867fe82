#include "transfer/folder/set_folder_writer.h"

#include <cerrno>
#include <cstring>

#include "transfer/copy/hidden_name.h"
#include "transfer/folder/sha256_text.h"
#include "transfer/transfer_messages.h"

namespace eulcp {
namespace {

// workbooks.csv while the set is written: a name that no owner's folder can have, as a leading
// dot is always escaped there.
constexpr std::string_view unfinished_manifest = ".workbooks.csv";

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

void set_folder_writer::abandon() {
  workbooks_.close();
  shares_.close();
  std::string hidden = folder_.path();
  if (!folder_.remove()) print_hidden_folder_not_removed(hidden);
}

bool set_folder_writer::fail() {
  if (!failed_) print_output_not_written();
  failed_ = true;
  return false;
}

bool set_folder_writer::open(std::string_view folder, bool with_shares) {
  if (folder_.is_open() || failed_) return false;
  given_ = std::string(folder);
  target_ = without_trailing_separators(folder);
  std::string name = platform::name_of(target_);
  if (name.empty() || name == "." || name == "..") {
    // The folder would be renamed over itself or its parent.
    print_output_not_opened();
    return false;
  }
  switch (platform::state_of_folder(target_)) {
    case platform::folder_state::missing:
    case platform::folder_state::empty_folder:
      break;
    case platform::folder_state::not_a_folder:
      print_output_not_a_folder(folder);
      return false;
    case platform::folder_state::other:
      print_output_folder_not_empty(folder);
      return false;
  }
  auto outcome = platform::held_folder::outcome::failed;
  std::string hidden;
  auto create = [&](const std::string& path) {
    outcome = folder_.create(path, target_);
    if (outcome == platform::held_folder::outcome::changed) errno = EPERM;  // no other name
    return outcome == platform::held_folder::outcome::done;
  };
  if (!create_hidden_beside(target_, create, hidden)) {
    if (outcome == platform::held_folder::outcome::changed)
      print_output_folder_changed(folder);
    else
      print_output_folder_not_made(folder, std::strerror(errno));
    failed_ = true;
    return false;
  }
  flush_at_end_ = platform::held_folder::can_flush_file_system();
  if (!folder_.create_file(std::string(unfinished_manifest), workbooks_) ||
      !write_text(workbooks_, workbooks_header()))
    return fail();
  if (with_shares && (!folder_.create_file(std::string(shares_manifest_name), shares_) ||
                      !write_text(shares_, shares_header())))
    return fail();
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
      if (!folder_.make_folder(owner_folder)) {
        if (errno != EEXIST) return false;
        record.file = names_.retry(true);
        continue;
      }
      folders_.push_back(owner_folder);
    }
    if (folder_.create_file(record.file, file)) return true;
    if (errno != EEXIST) return false;
    record.file = names_.retry(false);
  }
  return false;
}

bool set_folder_writer::add(manifest_workbook& record, const unsigned char* bytes,
                            std::size_t count) {
  if (!folder_.is_open() || failed_ || finished_) return false;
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
  if (!folder_.is_open() || failed_ || finished_ || !shares_.is_open()) return false;
  if (!write_text(shares_, share_record(share))) return fail();
  return true;
}

bool set_folder_writer::finish() {
  if (!folder_.is_open() || failed_ || finished_) return false;
  if (!flush_and_close(workbooks_, !flush_at_end_) || !flush_and_close(shares_, !flush_at_end_))
    return fail();
  if (flush_at_end_ && !folder_.flush_file_system()) return fail();
  for (const std::string& owner_folder : folders_)
    if (!folder_.flush(owner_folder)) return fail();
  // Every workbook file is on the disk: only now is the set complete.
  if (!folder_.rename_inside(std::string(unfinished_manifest),
                             std::string(workbooks_manifest_name)) ||
      !folder_.flush())
    return fail();
  finished_ = true;
  return true;
}

bool set_folder_writer::put_in_place() {
  if (!finished_ || failed_ || in_place_) return false;
  switch (folder_.move_into_place()) {
    case platform::held_folder::outcome::done:
      break;
    case platform::held_folder::outcome::changed:
      print_output_folder_changed(given_);
      failed_ = true;
      return false;
    case platform::held_folder::outcome::failed:
      return fail();
  }
  in_place_ = true;
  // Until its parent is flushed a power cut could take the rename back.
  if (!platform::flush_folder(platform::folder_of(target_))) {
    print_folder_not_flushed(given_);
    return false;
  }
  return true;
}

}  // namespace eulcp
