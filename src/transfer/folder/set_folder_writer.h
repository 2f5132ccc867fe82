// The folder that a dump of a set of workbooks writes: the whole set or nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/digest.h"
#include "platform/folders.h"
#include "transfer/folder/folder_access.h"
#include "transfer/folder/manifest.h"
#include "transfer/folder/safe_name.h"
#include "transfer/report.h"

namespace eulcp {

// Everything goes into a hidden folder beside the target (".NAME.eulcp-XXXXXXXX", readable by
// its owner only while it is written), held open so that nobody else can redirect what is made
// inside, and renamed into place when complete, every file and folder flushed to the disk first.
// The manifests are written as the workbooks come, so that memory does not grow with the set;
// workbooks.csv takes its name only once every workbook file is in and flushed, so that a folder
// without it is never a complete set. Destroying the writer before it is in place removes the
// hidden folder with everything in it.
//
// The disk is reached only through `Folder`. Its steps are defined in set_folder_writer_body.h,
// made once for the program's folder in set_folder_writer.cc, so that this header stays the
// writer's outline and its callers do not compile its body.
template <writable_folder Folder>
class basic_set_folder_writer {
 public:
  basic_set_folder_writer() = default;
  // The folder made from `args` (a test's in-memory one from its disk).
  template <class... Args>
  explicit basic_set_folder_writer(std::in_place_t, Args&&... args)
      : folder_(std::forward<Args>(args)...) {}
  basic_set_folder_writer(const basic_set_folder_writer&) = delete;
  basic_set_folder_writer& operator=(const basic_set_folder_writer&) = delete;
  // A folder that its dump did not abandon (an exception passing through) is removed here; that
  // it could not be goes to what late_problems_to() gave.
  ~basic_set_folder_writer() {
    std::size_t told = problems_.size();
    abandon();
    if (late_)
      for (std::size_t k = told; k < problems_.size(); ++k) late_(problems_[k]);
  }
  void late_problems_to(std::function<void(const message&)> late) { late_ = std::move(late); }

  // What went wrong, in its order: each failure below adds its message.
  report& problems() { return problems_; }

  // The target must be missing or an empty folder. shares.csv is written only `with_shares`.
  // False, with its message, when the set cannot be written.
  bool open(std::string_view folder, bool with_shares = false);
  // Writes the document as the next workbook's file and its record to workbooks.csv; fills in
  // the record's file, bytes and sha256 first.
  bool add(manifest_workbook& record, const unsigned char* bytes, std::size_t count);
  // The same in pieces: the file made at the first piece, each piece written and hashed as it
  // comes, the record written at end_workbook(). A workbook begun and never ended leaves its file
  // in the hidden folder, which goes with the set.
  bool begin_workbook(manifest_workbook& record);
  bool write_piece(const unsigned char* bytes, std::size_t count);
  bool end_workbook(manifest_workbook& record);
  bool add_share(const manifest_share& share);
  // Flushes everything to the disk and gives workbooks.csv its name: the folder is complete.
  bool finish();
  // Renames the finished folder into place and flushes its parent. Once in place it stays, also
  // when the flush of the parent fails (in_place() then tells it).
  bool put_in_place();
  bool commit() { return finish() && put_in_place(); }
  bool in_place() const { return in_place_; }
  // Removes the hidden folder now, unless it is in place; adds that it could not to the problems.
  void abandon();

 private:
  using output = typename Folder::file_type;
  bool fail();
  bool make_file(manifest_workbook& record, output& into);

  output document_;  // the workbook being written in pieces
  std::optional<platform::sha256_digest> digest_;
  std::int64_t document_bytes_ = 0;
  std::string given_;   // the folder as it was named
  std::string target_;  // without separators at its end
  Folder folder_;
  output workbooks_;
  output shares_;
  bool flush_at_end_ = false;  // else each file is flushed as it is written
  set_file_names names_;
  std::vector<std::string> folders_;  // the owners' folders made inside the hidden one
  bool failed_ = false;
  bool finished_ = false;
  bool in_place_ = false;
  report problems_;
  std::function<void(const message&)> late_;
};

extern template class basic_set_folder_writer<platform::held_folder>;
using set_folder_writer = basic_set_folder_writer<platform::held_folder>;

}  // namespace eulcp
