#include "transfer/copy/workbook_file_input.h"

#include <array>
#include <cstring>
#include <span>

#include "db/interruption.h"
#include "platform/files.h"
#include "transfer/copy/file_size.h"
#include "transfer/transfer_messages.h"

namespace eulcp {
namespace {

// The length a document is learnt with: an empty file is no workbook.
transfer_result took_length(std::int64_t count, report& problems) {
  if (count < 1) {
    problems.push_back(messages::workbook_not_found());
    return {transfer_result::stop_run, std::move(problems)};
  }
  return transfer_result{transfer_result::done, std::move(problems)};
}

}  // namespace

transfer_result workbook_file_input::open(const std::string& path) {
  path_ = path;
  document_ = {0, [this](std::span<unsigned char> piece) { return read_piece(piece); }};
  // Another user's link or FIFO is never read through, nor waited on.
  if (platform::planted_in_shared_folder(path))
    return {transfer_result::failed, {messages::planted_file(path)}};
  platform::file_facts facts;
  if (platform::file_status(path, facts) && facts.kind == platform::file_kind::other)
    return read_stream();
  // A status that cannot be read is told, and the file is read as one of no bytes.
  report problems;
  std::int64_t size = file_size(path, problems);
  if (size > longest_document) {
    problems.push_back(messages::input_too_large(path, longest_document));
    return {transfer_result::failed, std::move(problems)};
  }
  file_.reset(platform::open_for_reading(path));
  if (!file_) {
    problems.push_back(messages::unable_to_open(path));
    return {transfer_result::failed, std::move(problems)};
  }
  document_.length = size;
  return took_length(size, problems);
}

transfer_result workbook_file_input::open_dumped(const std::string& path, dumped_document& dumped) {
  path_ = path;
  dumped_ = &dumped;
  digest_.emplace();
  read_ = 0;
  if (dumped.in_memory) streamed_ = std::move(dumped.bytes);
  document_ = {dumped.length, [this](std::span<unsigned char> piece) { return read_piece(piece); }};
  if (dumped.in_memory && static_cast<std::int64_t>(streamed_.size()) != dumped.length)
    return {transfer_result::failed, {messages::output_file_changed(path)}};
  return transfer_result::done;
}

// The last piece of a file read again: its digest is the dump's, or the load fails.
bool workbook_file_input::as_dumped(std::span<const unsigned char> piece) {
  std::array<unsigned char, 32> value{};
  bool same = digest_->update(piece.data(), piece.size());
  read_ += static_cast<std::int64_t>(piece.size());
  if (same && read_ < document_.length) return true;
  same = same && digest_->finish(value) && value == dumped_->sha256;
  if (!same && told_ != nullptr) told_->push_back(messages::output_file_changed(path_));
  return same;
}

// One byte past the most a document may be is enough to refuse it.
transfer_result workbook_file_input::read_stream() {
  platform::input_stream in;
  if (!in.open(path_)) return {transfer_result::failed, {messages::unable_to_open(path_)}};
  streamed_.clear();
  std::vector<unsigned char> piece(document_piece);
  for (;;) {
    std::ptrdiff_t n = in.read_some(piece.data(), piece.size());
    // An interrupt is the run's one report.
    if (n < 0 && interruption::notice() != 0) return transfer_result::failed;
    if (n < 0) return {transfer_result::failed, {messages::input_not_read(path_)}};
    if (n == 0) break;
    if (static_cast<std::int64_t>(streamed_.size()) + n > longest_document)
      return {transfer_result::failed, {messages::input_too_large(path_, longest_document)}};
    streamed_.insert(streamed_.end(), piece.begin(), piece.begin() + n);
  }
  document_.length = static_cast<std::int64_t>(streamed_.size());
  report none;
  return took_length(document_.length, none);
}

bool workbook_file_input::read_piece(std::span<unsigned char> piece) {
  if (dumped_ != nullptr && !dumped_->in_memory) {
    std::size_t got = 0;
    if (!dumped_->file.read_at(read_, piece.data(), piece.size(), got) || got != piece.size()) {
      if (told_ != nullptr) told_->push_back(messages::output_file_changed(path_));
      return false;
    }
    return as_dumped(piece);
  }
  if (!file_) {
    std::memcpy(piece.data(), streamed_.data() + streamed_at_, piece.size());
    streamed_at_ += piece.size();
    return dumped_ == nullptr || as_dumped(piece);
  }
  std::size_t got = 0;
  while (got < piece.size()) {
    std::size_t n = std::fread(piece.data() + got, 1, piece.size() - got, file_.get());
    if (n == 0) break;
    got += n;
  }
  if (got != piece.size()) {
    if (told_ != nullptr) told_->push_back(messages::input_not_read(path_));
    return false;
  }
  return dumped_ == nullptr || as_dumped(piece);
}

}  // namespace eulcp
