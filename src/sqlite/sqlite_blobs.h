// Documents through SQLite's incremental blob interface: read and written in pieces where they
// lie, never whole in memory.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/host_types.h"

namespace eulcp {

// One blob handle, moved from row to row of the same column with sqlite3_blob_reopen, opened
// anew only for another column or the other direction.
class blob_cursor {
 public:
  blob_cursor() = default;
  blob_cursor(const blob_cursor&) = delete;
  blob_cursor& operator=(const blob_cursor&) = delete;
  ~blob_cursor() { close(); }

  // SQLITE_OK, or the engine's code with the handle closed.
  int open(sqlite3* db, const char* database, const char* table, const char* column,
           sqlite3_int64 row, bool writing);
  void close();
  bool is_open() const { return blob_ != nullptr; }
  sqlite3_blob* get() const { return blob_; }

 private:
  sqlite3_blob* blob_ = nullptr;
  std::string database_, table_, column_;
  bool writing_ = false;
};

// The table and column that an INSERT ... (COLUMNS) VALUES (...) puts `placeholder` into; none
// for any other shape of statement, or a placeholder that stands alone nowhere in its values.
struct insert_column {
  std::string table;
  std::string column;
};
std::optional<insert_column> insert_column_of(std::string_view sql, std::string_view placeholder);

// The blob's `length` bytes to `output`, piece by piece through `piece`; SQLITE_OK, the engine's
// code, or SQLITE_ABORT when `output` stopped.
int read_blob_pieces(sqlite3_blob* blob, std::int64_t length, std::vector<unsigned char>& piece,
                     document_output& output);
// `input`'s bytes into the blob of its length, piece by piece; the same answers.
int write_blob_pieces(sqlite3_blob* blob, document_input& input, std::vector<unsigned char>& piece);

}  // namespace eulcp
