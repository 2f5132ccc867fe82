#include "transfer/copy/hidden_name.h"

#include <cerrno>
#include <random>
#include <string_view>

#include "platform/files.h"

namespace eulcp {
namespace {

// What the new name adds to the target's: "." before it, ".eulcp-" and 8 letters behind.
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

}  // namespace

bool create_hidden_beside(const std::string& target,
                          const std::function<bool(const std::string& name)>& create,
                          std::string& created) {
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
    if (create(name)) {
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

}  // namespace eulcp
