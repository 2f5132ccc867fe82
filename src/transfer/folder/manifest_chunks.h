// A manifest read again after it was checked, in chunks of whole records, each chunk compared
// with a checksum of the bytes that were checked: a load holds one chunk at a time, whatever the
// manifest's size, and never uses a byte that was not checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/folder/csv_reader.h"

namespace eulcp {

// Gives `length` bytes of a manifest's text from offset `start` into `bytes`; false when they
// cannot be read.
using manifest_fetch =
    std::function<bool(std::size_t start, std::size_t length, std::string& bytes)>;

// Where the chunks lie, as the first reading found the records.
class manifest_chunks {
 public:
  // The record after the last one added: its offset, its line and its bytes.
  void add(std::size_t start, std::size_t line, std::string_view bytes);
  // No record follows (the last chunk ends).
  void close() { open_ = false; }
  void clear() { *this = {}; }

  struct chunk {
    std::size_t start = 0;
    std::size_t length = 0;
    std::size_t first_line = 0;
    std::uint64_t checksum = 0;
  };
  std::size_t size() const { return chunks_.size(); }
  const chunk& operator[](std::size_t i) const { return chunks_[i]; }

 private:
  std::vector<chunk> chunks_;
  bool open_ = false;
};

// Reads the records of the chunks again, from the first.
class manifest_rereader {
 public:
  enum class step { row, end, changed };

  explicit manifest_rereader(const manifest_chunks& chunks) : chunks_(&chunks) {}
  void rewind();
  // The next record's fields into `row`, its line as in the manifest; changed when a chunk's
  // bytes are not those that were checked, or cannot be read.
  step next(const manifest_fetch& fetch, csv_row& row);

 private:
  const manifest_chunks* chunks_;
  std::size_t next_chunk_ = 0;
  std::string text_;
  std::optional<csv_reader> reader_;
};

// FNV-1a: it tells changed bytes from those checked, which is all it is for.
std::uint64_t manifest_checksum(std::string_view bytes,
                                std::uint64_t start = 14695981039346656037ull);

}  // namespace eulcp
