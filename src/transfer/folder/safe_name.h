// The names of a set's files: each workbook's owner and name made into a path that every file
// system in use takes, and that no other workbook of the set shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace eulcp {

// One path component that both Windows and POSIX take as it is and never read as something else:
// control characters (C0, DEL and C1), / \ : * ? " < > | and %, a blank or dot at either end, the
// first letter of a Windows device name (CON, NUL, COM1, CONIN$, "con.txt"...) and any byte that is
// not part of well-formed UTF-8 become % and two upper-case hex digits. Distinct texts give
// distinct components; an empty text gives "%00".
std::string safe_component(std::string_view text);

// Names taken, each by a 64-bit hash of its folded text: a folder of many files costs about ten
// bytes a name. Two names of one hash are taken for one, which at worst gives a name a " (N)" it
// did not need; a name taken is never given again.
class taken_names {
 public:
  bool contains(std::u32string_view folded) const;
  void insert(std::u32string_view folded);
  void clear() { *this = {}; }

 private:
  static std::uint64_t hash_of(std::u32string_view folded);
  std::size_t slot_of(std::uint64_t hash) const;

  std::vector<std::uint64_t> table_;  // open addressing: a hash, or 0 for a free slot
  std::size_t count_ = 0;
};

// The paths, with "/", of a set's files inside its folder, one per workbook in turn:
// OWNER/NAME.dis. Components that a file system ignoring letter case and normalization would take
// for one another (folded_name), and components too long for the file systems, are told apart by
// " (2)", " (3)"... Owner folders never take the names of the manifests beside them.
class set_file_names {
 public:
  set_file_names();

  std::string next(std::string_view owner, std::string_view name);

  // The file system refused the last path as taken, although it differs from every other path
  // here (Windows ignores letter case beyond ASCII): either the owner's folder, when the last
  // path was the first of its owner, or else its file. Marks the taken name and gives the
  // workbook another path.
  std::string retry(bool owner_folder_taken);

  // Whether the last path was the first of its owner's folder.
  bool last_made_folder() const { return last_new_folder_; }

 private:
  struct folder {
    std::string component;
    taken_names taken;  // names of its files, folded
  };

  std::size_t folder_of(std::string_view owner);
  std::string file_in(folder& f, std::string_view name);
  std::string path_of(std::size_t folder_index, const std::string& file) const;

  taken_names top_taken_;  // the top folder's names, folded
  std::map<std::string, std::size_t, std::less<>> folder_by_owner_;
  std::vector<folder> folders_;
  std::size_t last_folder_ = 0;
  std::string last_owner_, last_name_, last_file_;
  bool last_new_folder_ = false;
};

}  // namespace eulcp
