// The workbook file that a load puts in, read in pieces while its insert asks for them.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "db/host_types.h"
#include "platform/digest.h"
#include "transfer/copy/dumped_document.h"
#include "transfer/report.h"
#include "transfer/transfer_result.h"

namespace eulcp {

class workbook_file_input {
 public:
  // Opens the file and learns its length: a file's size when it is opened (a file that grows
  // meanwhile is not read past it, one that shrinks fails its read). A pipe, a named pipe or a
  // device has no size to go by: it is read to its end at once, into memory. Its problems, as
  // the load reports them: an empty file is no workbook.
  transfer_result open(const std::string& path);
  // The file a dump of this run wrote, read again through the descriptor it was written with
  // (never by its name, which others who may write beside it can take over), or the bytes it kept;
  // what differs from what the dump wrote, by its length or its SHA-256, fails the load as a file
  // changed by someone else.
  transfer_result open_dumped(const std::string& path, dumped_document& dumped);
  std::int64_t length() const { return document_.length; }
  document_input& document() { return document_; }
  // Where a read that fails while the insert runs is told.
  void tell_into(report& problems) { told_ = &problems; }

 private:
  struct file_closer {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
  };

  transfer_result read_stream();
  bool read_piece(std::span<unsigned char> piece);

  bool as_dumped(std::span<const unsigned char> piece);

  std::string path_;
  // What a dump of this run wrote, which the file must still hold.
  dumped_document* dumped_ = nullptr;
  std::optional<platform::sha256_digest> digest_;
  std::int64_t read_ = 0;
  std::unique_ptr<std::FILE, file_closer> file_;
  std::vector<unsigned char> streamed_;
  std::size_t streamed_at_ = 0;
  document_input document_;
  report* told_ = nullptr;
};

}  // namespace eulcp
