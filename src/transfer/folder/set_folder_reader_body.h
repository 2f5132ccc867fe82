// The steps of basic_set_folder_reader, for the files it is made for: the program's in
// set_folder_reader.cc, a test's in-memory ones in its test.
#pragma once

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <span>

#include "platform/files.h"
#include "platform/system_text.h"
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
  // As the system writes paths.
  return platform::native_path(path);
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
  shares_manifest_records_ = {};
  without_shares_ = false;
  records_.reset();
  shares_by_workbook_.reset();

  bool missing = false;
  bool unreadable = false;
  manifest_problem problem;
  if (!open_manifest(workbooks_manifest_name, manifest_, missing)) {
    if (missing && files_.missing(folder_))
      problems_.push_back(messages::folder_does_not_exist(folder));
    else if (missing)
      problems_.push_back(messages::no_workbooks_manifest(folder));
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
  records_.emplace(workbooks_);

  if (!open_manifest(shares_manifest_name, shares_manifest_, missing)) {
    without_shares_ = missing;
    return missing;
  }
  if (!read_shares_manifest(manifest_pieces<input>{shares_manifest_, unreadable}, workbooks_, fetch,
                            fetch_from(shares_manifest_), shares_manifest_records_, problem)) {
    if (unreadable)
      problems_.push_back(messages::input_not_read(path_of(shares_manifest_name)));
    else
      problems_.push_back(problem_message(problem));
    return false;
  }
  shares_by_workbook_.emplace(shares_manifest_records_);
  return true;
}

template <readable_folder Files>
void basic_set_folder_reader<Files>::rewind() {
  if (records_) records_->rewind();
  if (shares_by_workbook_) shares_by_workbook_->rewind();
}

template <readable_folder Files>
typename basic_set_folder_reader<Files>::next basic_set_folder_reader<Files>::next_workbook(
    manifest_workbook& record, bool with_shares) {
  using set_folder_reading::fetch_from;
  shares_.clear();
  auto step = records_ ? records_->next(fetch_from(manifest_), record)
                       : workbooks_manifest::records::step::end;
  if (step == workbooks_manifest::records::step::end) return next::end;
  bool changed = step == workbooks_manifest::records::step::changed;
  if (!changed && with_shares && shares_by_workbook_)
    changed = shares_by_workbook_->next(fetch_from(shares_manifest_), record.file, shares_) ==
              shares_manifest::shares_by_workbook::step::changed;
  if (!changed) return next::record;
  problems_.push_back(messages::manifest_changed());
  return next::failed;
}

template <readable_folder Files>
bool basic_set_folder_reader<Files>::open_document(const manifest_workbook& record,
                                                   document_input& into, report& told) {
  std::string path = path_of(record.file);
  document_.emplace();
  if (!files_.open(folder_, record.file, *document_)) {
    document_.reset();
    problems_.push_back(messages::unable_to_open(path));
    return false;
  }
  if (document_->size() != record.bytes) {
    document_.reset();
    problems_.push_back(messages::file_not_matching(record.file));
    return false;
  }
  digest_.emplace();
  into = {record.bytes, [this, &told, file = record.file, sha256 = record.sha256, path,
                         left = record.bytes](std::span<unsigned char> piece) mutable {
            // The file is closed once read, or once refused, so that nothing holds it open after.
            auto refuse = [&](message m) {
              document_.reset();
              told.push_back(std::move(m));
              return false;
            };
            std::size_t got = 0;
            if (!document_ || !document_->read(piece.data(), piece.size(), got))
              return refuse(messages::input_not_read(path));
            // A file that shrank since it was opened does not match its record.
            if (got != piece.size()) return refuse(messages::file_not_matching(file));
            if (!digest_->update(piece.data(), got)) return refuse(messages::input_not_read(path));
            left -= static_cast<std::int64_t>(got);
            if (left > 0) return true;
            bool ends = document_ends_as_recorded(file, sha256, told);
            document_.reset();
            return ends;
          }};
  return true;
}

template <readable_folder Files>
bool basic_set_folder_reader<Files>::document_ends_as_recorded(const std::string& file,
                                                               const std::string& sha256,
                                                               report& told) {
  // One byte more than the record says: a file that grew since it was opened does not match.
  unsigned char past_the_end = 0;
  std::size_t got = 0;
  std::array<unsigned char, 32> value{};
  if (!document_->read(&past_the_end, 1, got) || !digest_->finish(value)) {
    told.push_back(messages::input_not_read(path_of(file)));
    return false;
  }
  if (got != 0 || hex_of(value) != sha256) {
    told.push_back(messages::file_not_matching(file));
    return false;
  }
  return true;
}

}  // namespace eulcp
