// The steps of basic_set_folder_reader, for the files it is made for: the program's in
// set_folder_reader.cc, a test's in-memory ones in its test.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/files.h"
#include "transfer/folder/set_folder_reader.h"
#include "transfer/folder/sha256_text.h"
#include "transfer/transfer_messages.h"

namespace eulcp {
namespace set_folder_reading {

message problem_message(const manifest_problem& problem);

// A manifest read a piece at a time from where the last piece ended, whatever was read from it
// meanwhile; one that grew since it was opened is read as long as it was then.
template <read_file File>
struct manifest_pieces {
  File& file;
  bool& unreadable;
  std::int64_t at = 0;

  std::ptrdiff_t operator()(char* into, std::size_t most) {
    std::int64_t left = file.size() - at;
    std::size_t want =
        left < static_cast<std::int64_t>(most) ? static_cast<std::size_t>(left) : most;
    std::size_t got = 0;
    if (want > 0 &&
        (!file.seek(at) || !file.read(reinterpret_cast<unsigned char*>(into), want, got))) {
      unreadable = true;
      return -1;
    }
    at += static_cast<std::int64_t>(got);
    return static_cast<std::ptrdiff_t>(got);
  }
};

template <read_file File>
manifest_fetch fetch_from(File& file) {
  return [&file](std::size_t start, std::size_t length, std::string& bytes) {
    bytes.resize(length);
    std::size_t got = 0;
    return file.seek(static_cast<std::int64_t>(start)) &&
           file.read(reinterpret_cast<unsigned char*>(bytes.data()), length, got) && got == length;
  };
}

}  // namespace set_folder_reading

template <readable_folder Files>
std::string basic_set_folder_reader<Files>::path_of(std::string_view file) const {
  bool ends_in_separator =
      platform::path_separators().find(folder_.back()) != std::string_view::npos;
  std::string path;
  path.reserve(folder_.size() + 1 + file.size());
  path.append(folder_);
  if (!ends_in_separator) path.push_back('/');
  path.append(file);
  return path;
}

template <readable_folder Files>
bool basic_set_folder_reader<Files>::open_manifest(std::string_view name, input& into,
                                                   bool& missing) {
  missing = false;
  if (!files_.open(folder_, name, into)) {
    missing = errno == ENOENT;
    if (!missing) problems_.push_back(messages::unable_to_open(path_of(name)));
    return false;
  }
  if (into.size() > largest_manifest) {
    problems_.push_back(messages::manifest_too_large(name, largest_manifest));
    return false;
  }
  return true;
}

template <readable_folder Files>
bool basic_set_folder_reader<Files>::open(std::string_view folder) {
  using namespace set_folder_reading;
  folder_ = folder.empty() ? std::string(".") : std::string(folder);
  workbooks_ = {};
  shares_.clear();
  shares_by_file_.clear();

  bool missing = false;
  bool unreadable = false;
  manifest_problem problem;
  if (!open_manifest(workbooks_manifest_name, manifest_, missing)) {
    if (missing) problems_.push_back(messages::no_workbooks_manifest(folder));
    return false;
  }
  manifest_fetch fetch = fetch_from(manifest_);
  if (!read_workbooks_manifest(manifest_pieces<input>{manifest_, unreadable}, fetch, workbooks_,
                               problem)) {
    if (unreadable)
      problems_.push_back(messages::input_not_read(path_of(workbooks_manifest_name)));
    else
      problems_.push_back(problem_message(problem));
    return false;
  }

  input shares_file;
  if (!open_manifest(shares_manifest_name, shares_file, missing)) return missing;
  auto is_workbook_file = [&](std::string_view file) { return workbooks_.names_file(file, fetch); };
  if (!read_shares_manifest(manifest_pieces<input>{shares_file, unreadable}, is_workbook_file,
                            shares_, problem)) {
    if (unreadable)
      problems_.push_back(messages::input_not_read(path_of(shares_manifest_name)));
    else
      problems_.push_back(problem_message(problem));
    return false;
  }
  shares_by_file_.resize(shares_.size());
  for (std::size_t i = 0; i < shares_.size(); ++i) shares_by_file_[i] = i;
  std::stable_sort(
      shares_by_file_.begin(), shares_by_file_.end(),
      [this](std::size_t a, std::size_t b) { return shares_[a].file < shares_[b].file; });
  return true;
}

template <readable_folder Files>
bool basic_set_folder_reader<Files>::workbook(std::size_t k, manifest_workbook& record) {
  record_text_.resize(workbooks_.length(k));
  std::size_t got = 0;
  bool read = manifest_.seek(static_cast<std::int64_t>(workbooks_.start(k))) &&
              manifest_.read(reinterpret_cast<unsigned char*>(record_text_.data()),
                             record_text_.size(), got);
  if (!read || !workbooks_.make(k, std::string_view(record_text_).substr(0, got), record)) {
    problems_.push_back(messages::manifest_changed());
    return false;
  }
  return true;
}

template <readable_folder Files>
std::vector<manifest_share> basic_set_folder_reader<Files>::shares_of(std::string_view file) const {
  auto first =
      std::lower_bound(shares_by_file_.begin(), shares_by_file_.end(), file,
                       [this](std::size_t i, std::string_view f) { return shares_[i].file < f; });
  std::vector<manifest_share> found;
  for (auto at = first; at != shares_by_file_.end() && shares_[*at].file == file; ++at)
    found.push_back(shares_[*at]);
  return found;
}

template <readable_folder Files>
bool basic_set_folder_reader<Files>::read(const manifest_workbook& record, document_block& into) {
  std::string path = path_of(record.file);
  input file;
  if (!files_.open(folder_, record.file, file)) {
    problems_.push_back(messages::unable_to_open(path));
    return false;
  }
  std::int64_t size = file.size();
  if (size > document_capacity) {
    problems_.push_back(messages::input_too_large(path));
    return false;
  }
  if (size != record.bytes) {
    problems_.push_back(messages::file_not_matching(record.file));
    return false;
  }
  if (!into.allocate(static_cast<std::size_t>(size))) {
    problems_.push_back(messages::no_memory(size));
    return false;
  }
  // One byte more than the record says, into the block's spare room: a file that grew since it
  // was opened does not match either.
  std::size_t got = 0;
  if (!file.read(into.bytes(), static_cast<std::size_t>(size) + 1, got)) {
    into.release();
    problems_.push_back(messages::input_not_read(path));
    return false;
  }
  std::string digest;
  if (got == static_cast<std::size_t>(size) && !sha256_hex(into.bytes(), got, digest)) {
    into.release();
    problems_.push_back(messages::input_not_read(path));
    return false;
  }
  if (got != static_cast<std::size_t>(size) || digest != record.sha256) {
    into.release();
    problems_.push_back(messages::file_not_matching(record.file));
    return false;
  }
  into.set_length_word(static_cast<std::int32_t>(got));
  return true;
}

}  // namespace eulcp
