#include "transfer/folder/safe_name.h"

#include <utility>

#include "transfer/folder/name_folding.h"
#include "transfer/text/utf8_text.h"

namespace eulcp {
namespace {

// A component stays below the 255 bytes that file systems take, with room for " (N)" and ".dis".
constexpr std::size_t longest_component = 200;
constexpr std::string_view file_extension = ".dis";
constexpr std::string_view manifest_names[] = {"workbooks.csv", "shares.csv"};

unsigned char byte_at(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

char lower_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool always_escaped(unsigned char b) {
  return b < 0x20 || b == 0x7F ||
         std::string_view("/\\:*?\"<>|%").find(static_cast<char>(b)) != std::string_view::npos;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  return true;
}

// Windows opens a device for these names, also with an extension behind them ("nul.txt") and
// with blanks before that; Wine also takes the console's own two (CONIN$, CONOUT$) so.
bool is_device_name(std::string_view text) {
  std::string_view base = text.substr(0, text.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (equal_ignoring_ascii_case(base, device)) return true;
  if (base.size() < 4) return false;
  std::string_view stem = base.substr(0, 3);
  if (!equal_ignoring_ascii_case(stem, "COM") && !equal_ignoring_ascii_case(stem, "LPT"))
    return false;
  std::string_view number = base.substr(3);
  if (number.size() == 1) return number[0] >= '1' && number[0] <= '9';
  // Windows counts the superscript digits one, two and three as digits here too.
  return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

void append_escaped(std::string& out, unsigned char b) {
  static constexpr char hex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(hex[b >> 4]);
  out.push_back(hex[b & 0x0F]);
}

// The first `most` bytes of a component or fewer, cut neither inside a character nor inside an
// escape.
std::string_view cut_component(std::string_view text, std::size_t most) {
  if (text.size() <= most) return text;
  std::size_t end = most;
  while (end > 0 && (byte_at(text, end) & 0xC0) == 0x80) --end;
  if (end >= 1 && text[end - 1] == '%') {
    end -= 1;
  } else if (end >= 2 && text[end - 2] == '%') {
    end -= 2;
  }
  return text.substr(0, end);
}

// `wanted` with `extension` behind it, or with " (N)" before that where the name is taken or
// was cut; then taken.
std::string take_unique(taken_names& taken, std::string_view wanted, std::string_view extension) {
  std::string_view base = cut_component(wanted, longest_component);
  bool cut = base.size() < wanted.size();
  std::string name = std::string(base).append(extension);
  for (int n = 2; cut || taken.contains(folded_name(name)); ++n) {
    name = std::string(base).append(" (").append(std::to_string(n)).append(")").append(extension);
    cut = false;
  }
  taken.insert(folded_name(name));
  return name;
}

}  // namespace

std::uint64_t taken_names::hash_of(std::u32string_view folded) {
  // FNV-1a over the code points, then mixed; 0 marks a free slot, so it is never a hash.
  std::uint64_t h = 14695981039346656037ull;
  for (char32_t c : folded) {
    h ^= static_cast<std::uint64_t>(c);
    h *= 1099511628211ull;
  }
  h ^= h >> 31;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 29;
  return h == 0 ? 1 : h;
}

std::size_t taken_names::slot_of(std::uint64_t hash) const {
  std::size_t slot = static_cast<std::size_t>(hash) & (table_.size() - 1);
  while (table_[slot] != 0 && table_[slot] != hash) slot = (slot + 1) & (table_.size() - 1);
  return slot;
}

bool taken_names::contains(std::u32string_view folded) const {
  return !table_.empty() && table_[slot_of(hash_of(folded))] != 0;
}

// Grown by doubling once it is more than seven eighths full.
void taken_names::insert(std::u32string_view folded) {
  if (8 * (count_ + 1) > 7 * table_.size()) {
    std::vector<std::uint64_t> old = std::exchange(table_, {});
    table_.assign(old.empty() ? 16 : 2 * old.size(), 0);
    for (std::uint64_t h : old)
      if (h != 0) table_[slot_of(h)] = h;
  }
  std::uint64_t h = hash_of(folded);
  std::size_t slot = slot_of(h);
  if (table_[slot] == 0) ++count_;
  table_[slot] = h;
}

std::string safe_component(std::string_view text) {
  if (text.empty()) return "%00";
  bool device = is_device_name(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    unsigned char b = byte_at(text, i);
    bool at_an_end = i == 0 || i + 1 == text.size();
    utf8_character ch = decode_utf8(text, i);
    // A C1 control goes as the escapes of both its bytes.
    if (ch.valid && is_control_character(ch.code) && ch.length > 1) {
      for (std::size_t k = 0; k < ch.length; ++k) append_escaped(out, byte_at(text, i + k));
      i += ch.length;
      continue;
    }
    if (!ch.valid || always_escaped(b) || ((b == ' ' || b == '.') && at_an_end) ||
        (i == 0 && device)) {
      append_escaped(out, b);
      ++i;
      continue;
    }
    out.append(text.substr(i, ch.length));
    i += ch.length;
  }
  return out;
}

set_file_names::set_file_names() {
  for (std::string_view manifest : manifest_names) top_taken_.insert(folded_name(manifest));
}

std::size_t set_file_names::folder_of(std::string_view owner) {
  if (auto found = folder_by_owner_.find(owner); found != folder_by_owner_.end())
    return found->second;
  folders_.push_back({take_unique(top_taken_, safe_component(owner), ""), {}});
  folder_by_owner_.emplace(std::string(owner), folders_.size() - 1);
  last_new_folder_ = true;
  return folders_.size() - 1;
}

std::string set_file_names::file_in(folder& f, std::string_view name) {
  return take_unique(f.taken, safe_component(name), file_extension);
}

std::string set_file_names::path_of(std::size_t folder_index, const std::string& file) const {
  return folders_[folder_index].component + "/" + file;
}

std::string set_file_names::next(std::string_view owner, std::string_view name) {
  last_new_folder_ = false;
  last_folder_ = folder_of(owner);
  last_owner_ = owner;
  last_name_ = name;
  last_file_ = file_in(folders_[last_folder_], name);
  return path_of(last_folder_, last_file_);
}

std::string set_file_names::retry(bool owner_folder_taken) {
  folder& f = folders_[last_folder_];
  if (owner_folder_taken) {
    // The taken component stays in top_taken_, so the owner gets the next free one; its folder
    // holds nothing yet.
    f.component = take_unique(top_taken_, safe_component(last_owner_), "");
    f.taken.clear();
    last_new_folder_ = true;
  }
  last_file_ = file_in(f, last_name_);
  return path_of(last_folder_, last_file_);
}

}  // namespace eulcp
