// The folder of a set of workbooks, read back for a load.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/host_types.h"
#include "platform/digest.h"
#include "platform/folders.h"
#include "transfer/folder/folder_access.h"
#include "transfer/folder/manifest.h"
#include "transfer/report.h"

namespace eulcp {

// The manifests are read and checked whole at open, in bounded memory; their records are then
// read again one by one, each workbook's file when asked for and checked against its record.
// Nothing inside the folder is reached through a link.
//
// The disk is reached only through `Files`; the steps are in set_folder_reader_body.h, made once
// for the program's files in set_folder_reader.cc.
template <readable_folder Files>
class basic_set_folder_reader {
 public:
  basic_set_folder_reader() = default;
  // The files reached through what `args` make (a test's in-memory disk).
  template <class... Args>
  explicit basic_set_folder_reader(std::in_place_t, Args&&... args)
      : files_(std::forward<Args>(args)...) {}

  // What went wrong, in its order: each failure below adds its message.
  report& problems() { return problems_; }

  // False, with its message, when workbooks.csv is missing, or either manifest is larger
  // than a manifest can be or bad.
  bool open(std::string_view folder);

  // The records of workbooks.csv, in its order, from the first again after rewind(), and with
  // `with_shares` the shares of each, in the order of shares.csv, into shares(). Failed, with its
  // message, when a manifest changed since it was checked.
  enum class next { record, end, failed };
  std::size_t workbook_count() const { return workbooks_.size(); }
  void rewind();
  next next_workbook(manifest_workbook& record, bool with_shares);
  const std::vector<manifest_share>& shares() const { return shares_; }
  // The folder has no shares.csv (a version 3 EUL's dump writes none).
  bool without_shares_manifest() const { return without_shares_; }

  // The record's document as `into`, read from its file in pieces as they are asked for: its
  // length the record's, the file's bytes and SHA-256 checked against the record as they pass,
  // the last piece refused, its message added to `told`, when they differ or the file cannot be
  // read. False, with its message, when the file cannot be opened or its size is not the
  // record's. `into` reads until the next document is opened.
  bool open_document(const manifest_workbook& record, document_input& into, report& told);

 private:
  using input = typename Files::file_type;
  // A manifest into `into`; `missing` when there is none.
  bool open_manifest(std::string_view name, input& into, bool& missing);
  std::string path_of(std::string_view file) const;

  // The last piece of the document read: more bytes than the record's, or another digest.
  bool document_ends_as_recorded(const std::string& file, const std::string& sha256, report& told);

  Files files_;
  std::optional<input> document_;  // the file of the document being read
  std::optional<platform::sha256_digest> digest_;
  std::string folder_;
  input manifest_;         // workbooks.csv, open while its records are read
  input shares_manifest_;  // shares.csv, when there is one
  workbooks_manifest workbooks_;
  shares_manifest shares_manifest_records_;
  std::optional<workbooks_manifest::records> records_;
  std::optional<shares_manifest::shares_by_workbook> shares_by_workbook_;
  std::vector<manifest_share> shares_;
  bool without_shares_ = false;
  report problems_;
};

extern template class basic_set_folder_reader<platform::inside_files>;
using set_folder_reader = basic_set_folder_reader<platform::inside_files>;

}  // namespace eulcp
