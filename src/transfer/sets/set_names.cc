/*
 * Packs a set's names end to end in one string beside a list of end offsets, and tells repeats
 * through a hash table that holds copy numbers alone, fetching names and keys again to compare
 * them.
 */
#include "transfer/sets/set_names.h"

#include <utility>

namespace eulcp {

void set_names::add(std::string_view name, std::uint32_t owner) {
  bytes_.append(name);
  ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  owners_.push_back(owner);
}

// The view points into bytes_, so a later add may leave it dangling.
std::string_view set_names::name(std::size_t k) const {
  std::uint32_t start = k == 0 ? 0 : ends_[k - 1];
  return std::string_view(bytes_).substr(start, ends_[k] - start);
}

std::size_t set_names::firsts::slot_of(std::string_view name, std::int64_t key) const {
  // FNV-1a over the name, then the key mixed in.
  std::uint64_t h = 14695981039346656037ull;
  for (char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  h ^= static_cast<std::uint64_t>(key);
  h *= 0x9e3779b97f4a7c15ull;
  return static_cast<std::size_t>(h >> 32) & (table_.size() - 1);
}

// The table is kept at most half full, and grows by doubling as copies are marked.
bool set_names::firsts::mark(std::size_t k) {
  // Copy 33 takes 64 slots to 128. Growing comes before slot_of, whose mask needs a non-empty
  // table, and leaves the free slot that ends each probe.
  if (2 * (marked_ + 1) > table_.size()) {
    std::vector<std::uint32_t> old = std::exchange(table_, {});
    table_.assign(old.empty() ? 64 : 2 * old.size(), 0);
    for (std::uint32_t entry : old) {
      if (entry == 0) continue;
      // Slots depend on the table's size, so entries are placed anew; being distinct, they need no
      // comparison.
      std::size_t slot = slot_of(names_.name(entry - 1), key_of_(entry - 1));
      while (table_[slot] != 0) slot = (slot + 1) & (table_.size() - 1);
      table_[slot] = entry;
    }
  }
  std::string_view name = names_.name(k);
  std::int64_t key = key_of_(k);
  std::size_t slot = slot_of(name, key);
  for (; table_[slot] != 0; slot = (slot + 1) & (table_.size() - 1)) {
    std::size_t other = table_[slot] - 1;
    if (names_.name(other) == name && key_of_(other) == key) return false;
  }
  table_[slot] = static_cast<std::uint32_t>(k + 1);
  ++marked_;
  return true;
}

}  // namespace eulcp
