#include "transfer/folder/set_folder_reader.h"

#include <algorithm>
#include <cerrno>

#include "platform/files.h"
#include "platform/folders.h"
#include "transfer/folder/sha256_text.h"
#include "transfer/transfer_messages.h"

namespace eulcp {
namespace {

void print_problem(const manifest_problem& problem) {
  if (problem.outside) {
    print_file_outside_folder(problem.manifest, problem.line, problem.file);
  } else if (problem.also_on != 0) {
    print_file_named_twice(problem.manifest, problem.line, problem.file, problem.also_on);
  } else {
    print_manifest_problem(problem.manifest, problem.line, problem.what);
  }
}

}  // namespace

std::string set_folder_reader::path_of(std::string_view file) const {
  bool ends_in_separator =
      platform::path_separators().find(folder_.back()) != std::string_view::npos;
  std::string path;
  path.reserve(folder_.size() + 1 + file.size());
  path.append(folder_);
  if (!ends_in_separator) path.push_back('/');
  path.append(file);
  return path;
}

bool set_folder_reader::open_manifest(std::string_view name, platform::inside_file& file,
                                      bool& missing) {
  missing = false;
  if (!file.open(folder_, name)) {
    missing = errno == ENOENT;
    if (!missing) print_unable_to_open(path_of(name));
    return false;
  }
  if (file.size() > largest_manifest) {
    print_manifest_too_large(name, largest_manifest);
    return false;
  }
  return true;
}

namespace {

// A manifest read a piece at a time from where the last piece ended, whatever was read from it
// meanwhile; one that grew since it was opened is read as long as it was then.
struct manifest_pieces {
  platform::inside_file& file;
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

manifest_fetch fetch_from(platform::inside_file& file) {
  return [&file](std::size_t start, std::size_t length, std::string& bytes) {
    bytes.resize(length);
    std::size_t got = 0;
    return file.seek(static_cast<std::int64_t>(start)) &&
           file.read(reinterpret_cast<unsigned char*>(bytes.data()), length, got) && got == length;
  };
}

}  // namespace

bool set_folder_reader::open(std::string_view folder) {
  folder_ = folder.empty() ? std::string(".") : std::string(folder);
  workbooks_ = {};
  shares_.clear();
  shares_by_file_.clear();

  bool missing = false;
  bool unreadable = false;
  manifest_problem problem;
  if (!open_manifest(workbooks_manifest_name, manifest_, missing)) {
    if (missing) print_no_workbooks_manifest(folder);
    return false;
  }
  manifest_fetch fetch = fetch_from(manifest_);
  if (!read_workbooks_manifest(manifest_pieces{manifest_, unreadable}, fetch, workbooks_,
                               problem)) {
    if (unreadable)
      print_input_not_read(path_of(workbooks_manifest_name));
    else
      print_problem(problem);
    return false;
  }

  platform::inside_file shares_file;
  if (!open_manifest(shares_manifest_name, shares_file, missing)) return missing;
  auto is_workbook_file = [&](std::string_view file) { return workbooks_.names_file(file, fetch); };
  if (!read_shares_manifest(manifest_pieces{shares_file, unreadable}, is_workbook_file, shares_,
                            problem)) {
    if (unreadable)
      print_input_not_read(path_of(shares_manifest_name));
    else
      print_problem(problem);
    return false;
  }
  shares_by_file_.resize(shares_.size());
  for (std::size_t i = 0; i < shares_.size(); ++i) shares_by_file_[i] = i;
  std::stable_sort(
      shares_by_file_.begin(), shares_by_file_.end(),
      [this](std::size_t a, std::size_t b) { return shares_[a].file < shares_[b].file; });
  return true;
}

bool set_folder_reader::workbook(std::size_t k, manifest_workbook& record) {
  record_text_.resize(workbooks_.length(k));
  std::size_t got = 0;
  bool read = manifest_.seek(static_cast<std::int64_t>(workbooks_.start(k))) &&
              manifest_.read(reinterpret_cast<unsigned char*>(record_text_.data()),
                             record_text_.size(), got);
  if (!read || !workbooks_.make(k, std::string_view(record_text_).substr(0, got), record)) {
    print_manifest_changed();
    return false;
  }
  return true;
}

std::vector<manifest_share> set_folder_reader::shares_of(std::string_view file) const {
  auto first =
      std::lower_bound(shares_by_file_.begin(), shares_by_file_.end(), file,
                       [this](std::size_t i, std::string_view f) { return shares_[i].file < f; });
  std::vector<manifest_share> found;
  for (auto at = first; at != shares_by_file_.end() && shares_[*at].file == file; ++at)
    found.push_back(shares_[*at]);
  return found;
}

bool set_folder_reader::read(const manifest_workbook& record, document_block& into) {
  std::string path = path_of(record.file);
  platform::inside_file file;
  if (!file.open(folder_, record.file)) {
    print_unable_to_open(path);
    return false;
  }
  std::int64_t size = file.size();
  if (size > document_capacity) {
    print_input_too_large(path);
    return false;
  }
  if (size != record.bytes) {
    print_file_not_matching(record.file);
    return false;
  }
  if (!into.allocate(static_cast<std::size_t>(size))) {
    print_no_memory(size);
    return false;
  }
  // One byte more than the record says, into the block's spare room: a file that grew since it
  // was opened does not match either.
  std::size_t got = 0;
  if (!file.read(into.bytes(), static_cast<std::size_t>(size) + 1, got)) {
    into.release();
    print_input_not_read(path);
    return false;
  }
  std::string digest;
  if (got == static_cast<std::size_t>(size) && !sha256_hex(into.bytes(), got, digest)) {
    into.release();
    print_input_not_read(path);
    return false;
  }
  if (got != static_cast<std::size_t>(size) || digest != record.sha256) {
    into.release();
    print_file_not_matching(record.file);
    return false;
  }
  into.set_length_word(static_cast<std::int32_t>(got));
  return true;
}

}  // namespace eulcp
