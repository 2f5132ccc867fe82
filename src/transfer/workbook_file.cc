#include "transfer/workbook_file.h"

#include <cerrno>
#include <random>

namespace eulcp {
namespace {

std::string directory_of(const std::string& path) {
  std::size_t slash = path.find_last_of(platform::path_separators());
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

std::string base_name_of(const std::string& path) {
  std::size_t slash = path.find_last_of(platform::path_separators());
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates a new file beside `target`, never following a link and never reusing a name.
bool create_beside(const std::string& target, platform::output_file& file, std::string& created) {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 pick(seed());
  std::uniform_int_distribution<int> letter(0, sizeof letters - 2);
  std::string_view separators = platform::path_separators();
  std::string stem = directory_of(target);
  if (separators.find(stem.back()) == std::string_view::npos) stem += separators.front();
  stem.append(".").append(base_name_of(target)).append(".eulcp-");
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem;
    for (int i = 0; i < 8; ++i) name.push_back(letters[letter(pick)]);
    if (file.create_new(name)) {
      created = std::move(name);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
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
  if (exists) {
    // A rename replaces a link itself, so work on the file that the link names.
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
