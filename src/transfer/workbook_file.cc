#include "transfer/workbook_file.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <string_view>

namespace eulcp {
namespace {

// What the new file's name adds to the target's: "." before it, ".eulcp-" and 8 letters behind.
constexpr std::string_view hidden_mark = ".eulcp-";
constexpr std::size_t random_letters = 8;
constexpr std::size_t hidden_extra = 1 + hidden_mark.size() + random_letters;
// The longest name the file systems in use take, counted in bytes of UTF-8 (Windows counts
// UTF-16 units, never more of them than bytes).
constexpr std::size_t longest_name = 255;

// The first `most` bytes of a UTF-8 name or fewer, never cutting a character in two.
std::string_view cut_name(std::string_view name, std::size_t most) {
  if (name.size() <= most) return name;
  std::size_t end = most;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

// Creates a new file beside `target`, never following a link and never reusing a name. Its name
// holds the target's, cut where the two together would be too long for the folder, so that it
// fits wherever the target's fits.
bool create_beside(const std::string& target, platform::output_file& file, std::string& created) {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 pick(seed());
  std::uniform_int_distribution<int> letter(0, sizeof letters - 2);
  std::string_view separators = platform::path_separators();
  std::string folder = platform::folder_of(target);
  if (separators.find(folder.back()) == std::string_view::npos) folder += separators.front();
  std::string base = platform::name_of(target);
  std::size_t room = longest_name - hidden_extra;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = folder;
    name.append(".").append(cut_name(base, room)).append(hidden_mark);
    for (std::size_t i = 0; i < random_letters; ++i) name.push_back(letters[letter(pick)]);
    if (file.create_new(name)) {
      created = std::move(name);
      return true;
    }
    // A folder that takes shorter names only: as long as the target's own name, no longer.
    std::size_t as_long_as_target = base.size() > hidden_extra ? base.size() - hidden_extra : 0;
    if (errno == ENAMETOOLONG && room > as_long_as_target) {
      room = as_long_as_target;
      continue;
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
  platform::output_file opened;
  if (!opened.open_target(std::string(path), target_)) return false;
  if (target_.direct) {
    // What the run printed before goes ahead of the document where both share one file.
    std::fflush(stdout);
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
    discard();
    return false;
  }
  return true;
}

bool workbook_file_writer::write(const unsigned char* bytes, std::size_t count) {
  return file_.write_all(bytes, count);
}

bool workbook_file_writer::commit() {
  if (temporary_.empty()) return file_.close();
  // Whole on the disk before it takes the old file's place, so that a power cut leaves the one
  // or the other.
  if (!file_.flush_to_disk()) return false;
  file_.set_permissions(target_);
  if (!file_.close()) return false;
  if (!platform::replace_file(temporary_, target_.replaced)) return false;
  temporary_.clear();
  return platform::flush_folder(platform::folder_of(target_.replaced));
}

}  // namespace eulcp
