// What -replace remembers of a set before its first copy: each copy's name and owner, in the
// set's order, in their bytes and a few more each whatever the set's count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eulcp {

class set_names {
 public:
  // Copy k's name and its owner's place in the caller's list of the set's owners.
  void add(std::string_view name, std::uint32_t owner);
  std::size_t size() const { return ends_.size(); }
  std::string_view name(std::size_t k) const;
  std::uint32_t owner(std::size_t k) const { return owners_[k]; }

  // Tells the first copy of each name and key (the EU_ID its owner has in the target) from the
  // later ones, as copies are marked one by one.
  class firsts {
   public:
    firsts(const set_names& names, std::function<std::int64_t(std::size_t k)> key_of)
        : names_(names), key_of_(std::move(key_of)) {}
    // Marks copy k; false when a copy of its name and key was marked before.
    bool mark(std::size_t k);

   private:
    std::size_t slot_of(std::string_view name, std::int64_t key) const;

    const set_names& names_;
    std::function<std::int64_t(std::size_t k)> key_of_;
    std::vector<std::uint32_t> table_;  // open addressing: a marked copy's k + 1, or 0
    std::size_t marked_ = 0;
  };

 private:
  std::string bytes_;                  // the names one after the other
  std::vector<std::uint32_t> ends_;    // where each ends in bytes_
  std::vector<std::uint32_t> owners_;  // each copy's owner's place
};

}  // namespace eulcp
