#include "transfer/folder/manifest_chunks.h"

namespace eulcp {
namespace {

// A chunk ends after the record that takes it past this size.
constexpr std::size_t chunk_bytes = 1 << 20;

}  // namespace

std::uint64_t manifest_checksum(std::string_view bytes, std::uint64_t start) {
  std::uint64_t h = start;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

void manifest_chunks::add(std::size_t start, std::size_t line, std::string_view bytes) {
  if (!open_ || chunks_.back().length >= chunk_bytes) {
    chunks_.push_back({start, 0, line, manifest_checksum({})});
    open_ = true;
  }
  chunk& c = chunks_.back();
  c.length += bytes.size();
  c.checksum = manifest_checksum(bytes, c.checksum);
}

void manifest_rereader::rewind() {
  next_chunk_ = 0;
  reader_.reset();
}

manifest_rereader::step manifest_rereader::next(const manifest_fetch& fetch, csv_row& row) {
  for (;;) {
    if (reader_) {
      if (reader_->next(row)) return step::row;
      if (reader_->failed()) return step::changed;
      reader_.reset();
    }
    if (next_chunk_ == chunks_->size()) return step::end;
    const manifest_chunks::chunk& c = (*chunks_)[next_chunk_++];
    if (!fetch(c.start, c.length, text_) || text_.size() != c.length ||
        manifest_checksum(text_) != c.checksum)
      return step::changed;
    reader_.emplace(std::string_view(text_), c.first_line);
  }
}

}  // namespace eulcp
