// The folder of a set of workbooks, read back for a load.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "db/host_types.h"
#include "transfer/manifest.h"

namespace eulcp {

// The manifests are read and checked whole at open; each workbook's file is read when asked for
// and checked against its record. Nothing inside the folder is reached through a link.
class set_folder_reader {
 public:
  // False, with the message printed, when workbooks.csv is missing or either manifest is bad.
  bool open(std::string_view folder);

  const std::vector<manifest_workbook>& workbooks() const { return workbooks_; }
  const std::vector<manifest_share>& shares() const { return shares_; }
  // The shares of one workbook's file, in the order of shares.csv.
  std::vector<manifest_share> shares_of(std::string_view file) const;

  // The record's document into the block, sized for it and its length word set. False, with the
  // message printed, when it cannot be read or its length or SHA-256 differ from the record.
  bool read(const manifest_workbook& record, document_block& into);

 private:
  // The whole manifest into `text`; `missing` when there is none.
  bool read_manifest(std::string_view name, std::string& text, bool& missing);
  std::string path_of(std::string_view file) const;

  std::string folder_;
  std::vector<manifest_workbook> workbooks_;
  std::vector<manifest_share> shares_;
  std::vector<std::size_t> shares_by_file_;  // indexes of shares_, ordered by file
};

}  // namespace eulcp
