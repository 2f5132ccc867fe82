// The folder that a dump of a set of workbooks writes: the whole set or nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "transfer/manifest.h"
#include "transfer/safe_name.h"

namespace eulcp {

// Everything goes into a hidden folder beside the target (".NAME.eulcp-XXXXXXXX", readable by
// its owner only while it is written) that is renamed into place when complete, every file and
// folder flushed to the disk first. The manifests are written as the workbooks come, so that
// memory does not grow with the set. Destroying the writer before commit() removes the hidden
// folder with everything in it.
class set_folder_writer {
 public:
  set_folder_writer() = default;
  set_folder_writer(const set_folder_writer&) = delete;
  set_folder_writer& operator=(const set_folder_writer&) = delete;
  ~set_folder_writer();

  // The target must be missing or an empty folder ("The output folder %s is not empty" else).
  // shares.csv is written only `with_shares`. False, with the message printed, when the set
  // cannot be written.
  bool open(std::string_view folder, bool with_shares = false);
  // Writes the document as the next workbook's file and its record to workbooks.csv; fills in
  // the record's file, bytes and sha256 first.
  bool add(manifest_workbook& record, const unsigned char* bytes, std::size_t count);
  bool add_share(const manifest_share& share);
  // Puts the folder in place.
  bool commit();

 private:
  bool fail();
  std::string inside(std::string_view relative) const;
  bool make_file(manifest_workbook& record, platform::output_file& file);

  std::string target_;
  std::string hidden_;  // empty until made, and again once renamed
  platform::output_file workbooks_;
  platform::output_file shares_;
  platform::file_system_flush flush_;
  bool flush_at_end_ = false;  // else each file is flushed as it is written
  set_file_names names_;
  std::vector<std::string> folders_;  // the owners' folders made inside the hidden one
  bool failed_ = false;
};

}  // namespace eulcp
