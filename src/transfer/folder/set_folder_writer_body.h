// The steps of basic_set_folder_writer, for the folders it is made for: the program's in
// set_folder_writer.cc, a test's in-memory one in its test.
#pragma once

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/system_text.h"
#include "transfer/copy/hidden_name.h"
#include "transfer/folder/set_folder_writer.h"
#include "transfer/folder/sha256_text.h"
#include "transfer/transfer_messages.h"

namespace eulcp {
namespace set_folder_writing {

// workbooks.csv while the set is written: a name that no owner's folder can have, as a leading
// dot is always escaped there.
constexpr std::string_view unfinished_manifest = ".workbooks.csv";

// The folder's path without separators at its end, which would put the hidden folder inside
// it: "out/" is "out", "/" stays "/".
std::string without_trailing_separators(std::string_view folder);

template <written_file File>
bool write_text(File& file, const std::string& text) {
  return file.write_all(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

template <written_file File>
bool flush_and_close(File& file, bool flush) {
  return !file.is_open() || ((!flush || file.flush_to_disk()) && file.close());
}

}  // namespace set_folder_writing

template <writable_folder Folder>
void basic_set_folder_writer<Folder>::abandon() {
  document_.close();
  workbooks_.close();
  shares_.close();
  std::string hidden = folder_.path();
  if (!folder_.remove()) problems_.push_back(messages::hidden_folder_not_removed(hidden));
}

template <writable_folder Folder>
bool basic_set_folder_writer<Folder>::fail() {
  if (!failed_) problems_.push_back(messages::output_not_written());
  failed_ = true;
  return false;
}

template <writable_folder Folder>
bool basic_set_folder_writer<Folder>::open(std::string_view folder, bool with_shares) {
  using namespace set_folder_writing;
  using platform::folder_outcome;
  if (folder_.is_open() || failed_) return false;
  given_ = std::string(folder);
  target_ = without_trailing_separators(folder);
  std::string name = platform::name_of(target_);
  if (name.empty() || name == "." || name == "..") {
    // The folder would be renamed over itself or its parent.
    problems_.push_back(messages::output_not_opened());
    return false;
  }
  switch (folder_.state_of(target_)) {
    case platform::folder_state::missing:
    case platform::folder_state::empty_folder:
      break;
    case platform::folder_state::not_a_folder:
      problems_.push_back(messages::output_not_a_folder(folder));
      return false;
    case platform::folder_state::not_empty:
      problems_.push_back(messages::output_folder_not_empty(folder));
      return false;
    case platform::folder_state::unreadable:
      problems_.push_back(messages::output_folder_not_made(folder, platform::failure_reason()));
      return false;
  }
  auto outcome = folder_outcome::failed;
  std::string hidden;
  auto create = [&](const std::string& path) {
    outcome = folder_.create(path, target_);
    if (outcome == folder_outcome::changed) errno = EPERM;  // no other name
    return outcome == folder_outcome::done;
  };
  if (!create_hidden_beside(target_, create, hidden)) {
    if (outcome == folder_outcome::changed)
      problems_.push_back(messages::output_folder_changed(folder));
    else
      problems_.push_back(messages::output_folder_not_made(folder, platform::failure_reason()));
    failed_ = true;
    return false;
  }
  flush_at_end_ = folder_.can_flush_file_system();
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
template <writable_folder Folder>
bool basic_set_folder_writer<Folder>::make_file(manifest_workbook& record, output& into) {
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
    if (folder_.create_file(record.file, into)) return true;
    if (errno != EEXIST) return false;
    record.file = names_.retry(false);
  }
  return false;
}

template <writable_folder Folder>
bool basic_set_folder_writer<Folder>::add(manifest_workbook& record, const unsigned char* bytes,
                                          std::size_t count) {
  return begin_workbook(record) && write_piece(bytes, count) && end_workbook(record);
}

template <writable_folder Folder>
bool basic_set_folder_writer<Folder>::begin_workbook(manifest_workbook& record) {
  if (!folder_.is_open() || failed_ || finished_) return false;
  document_.close();
  if (!make_file(record, document_)) return fail();
  digest_.emplace();
  document_bytes_ = 0;
  return true;
}

template <writable_folder Folder>
bool basic_set_folder_writer<Folder>::write_piece(const unsigned char* bytes, std::size_t count) {
  if (failed_ || !document_.is_open()) return false;
  if (!document_.write_all(bytes, count) || !digest_->update(bytes, count)) return fail();
  document_bytes_ += static_cast<std::int64_t>(count);
  return true;
}

template <writable_folder Folder>
bool basic_set_folder_writer<Folder>::end_workbook(manifest_workbook& record) {
  if (failed_ || !document_.is_open()) return false;
  std::array<unsigned char, 32> value{};
  if ((!flush_at_end_ && !document_.flush_to_disk()) || !document_.close() ||
      !digest_->finish(value))
    return fail();
  record.bytes = document_bytes_;
  record.sha256 = hex_of(value);
  if (!set_folder_writing::write_text(workbooks_, workbook_record(record))) return fail();
  return true;
}

template <writable_folder Folder>
bool basic_set_folder_writer<Folder>::add_share(const manifest_share& share) {
  if (!folder_.is_open() || failed_ || finished_ || !shares_.is_open()) return false;
  if (!set_folder_writing::write_text(shares_, share_record(share))) return fail();
  return true;
}

template <writable_folder Folder>
bool basic_set_folder_writer<Folder>::finish() {
  using namespace set_folder_writing;
  if (!folder_.is_open() || failed_ || finished_) return false;
  if (!flush_and_close(workbooks_, !flush_at_end_) || !flush_and_close(shares_, !flush_at_end_))
    return fail();
  if (flush_at_end_ && !folder_.flush_file_system()) return fail();
  for (const std::string& owner_folder : folders_)
    if (!folder_.flush(owner_folder)) return fail();
  // Every workbook file is on the disk: only now is the set complete.
  if (!folder_.rename_inside(std::string(unfinished_manifest),
                             std::string(workbooks_manifest_name)) ||
      !folder_.flush(""))
    return fail();
  finished_ = true;
  return true;
}

template <writable_folder Folder>
bool basic_set_folder_writer<Folder>::put_in_place() {
  if (!finished_ || failed_ || in_place_) return false;
  switch (folder_.move_into_place()) {
    case platform::folder_outcome::done:
      break;
    case platform::folder_outcome::changed:
      problems_.push_back(messages::output_folder_changed(given_));
      failed_ = true;
      return false;
    case platform::folder_outcome::failed:
      return fail();
  }
  in_place_ = true;
  // Until its parent is flushed a power cut could take the rename back.
  if (!folder_.flush_place()) {
    problems_.push_back(messages::folder_not_flushed(given_));
    return false;
  }
  return true;
}

}  // namespace eulcp
