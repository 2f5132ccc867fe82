/*
 * Carries documents between SQLite blobs and the caller's streams in bounded pieces, and finds
 * which column an INSERT puts a document into. insert_column_of reads that column from the
 * statement's text; a blob_cursor opens the cell by rowid, and the two piece functions walk it
 * from offset 0. A blob must have its full size before it is written, because the incremental
 * interface cannot make it grow.
 */
#include "sqlite/sqlite_blobs.h"

#include <algorithm>
#include <cctype>
#include <span>

#include "db/sql_text.h"

namespace eulcp {

int blob_cursor::open(sqlite3* db, const char* database, const char* table, const char* column,
                      sqlite3_int64 row, bool writing) {
  // Only the row may differ for a reopen: a handle keeps its column and direction. The names are
  // compared with their case, so another spelling just costs a fresh open.
  if (blob_ != nullptr && writing == writing_ && database_ == database && table_ == table &&
      column_ == column) {
    int rc = sqlite3_blob_reopen(blob_, row);
    if (rc == SQLITE_OK) return rc;
    close();  // an expired handle is good for nothing else
    return rc;
  }
  close();
  int rc = sqlite3_blob_open(db, database, table, column, row, writing ? 1 : 0, &blob_);
  if (rc != SQLITE_OK) {
    close();
    return rc;
  }
  // Set only after a successful open, so that the names describe the handle now held.
  database_ = database;
  table_ = table;
  column_ = column;
  writing_ = writing;
  return rc;
}

// The names stay behind; the null handle alone tells open() that they no longer count.
void blob_cursor::close() {
  if (blob_ != nullptr) sqlite3_blob_close(blob_);
  blob_ = nullptr;
}

namespace {

void skip_blanks(std::string_view s, std::size_t& at) {
  while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The items of the parenthesised list that starts at `at`, split at its own commas; `at` moves
// past its closing parenthesis. None when the list does not close.
std::optional<std::vector<std::string_view>> list_at(std::string_view s, std::size_t& at) {
  skip_blanks(s, at);
  if (at >= s.size() || s[at] != '(') return std::nullopt;
  std::vector<std::string_view> items;
  // The scan begins on the opening parenthesis, so the list's own commas stand at depth 1:
  // (a,f(b,c)) gives "a" and "f(b,c)".
  int depth = 0;
  std::size_t item = at + 1;
  for (std::size_t i = at; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\'') {
      i = literal_end(s, i) - 1;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      items.push_back(trimmed(s.substr(item, i - item)));
      at = i + 1;
      return items;
    } else if (c == ',' && depth == 1) {
      items.push_back(trimmed(s.substr(item, i - item)));
      item = i + 1;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<insert_column> insert_column_of(std::string_view sql, std::string_view placeholder) {
  std::size_t at = 0;
  skip_blanks(sql, at);
  if (!word_at(sql, at, "insert")) return std::nullopt;
  at += 6;
  skip_blanks(sql, at);
  if (!word_at(sql, at, "into")) return std::nullopt;
  at += 4;
  skip_blanks(sql, at);
  // Letters, digits and underscores only: a quoted or schema-qualified name ends in nullopt, here
  // or at the list.
  std::size_t name = at;
  while (at < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[at])) || sql[at] == '_'))
    ++at;
  if (at == name) return std::nullopt;
  std::string table(sql.substr(name, at - name));
  std::optional<std::vector<std::string_view>> columns = list_at(sql, at);
  skip_blanks(sql, at);
  if (!columns || !word_at(sql, at, "values")) return std::nullopt;
  at += 6;
  std::optional<std::vector<std::string_view>> values = list_at(sql, at);
  // Values and columns pair by position: for T (A,B) values (:b1,:b2), the placeholder :b2 gives T
  // and B.
  if (!values || values->size() != columns->size()) return std::nullopt;
  for (std::size_t k = 0; k < values->size(); ++k)
    if (equal_ignoring_case((*values)[k], placeholder))
      return insert_column{table, std::string((*columns)[k])};
  return std::nullopt;
}

int read_blob_pieces(sqlite3_blob* blob, std::int64_t length, std::vector<unsigned char>& piece,
                     document_output& output) {
  if (piece.size() < document_piece) piece.resize(document_piece);
  for (std::int64_t offset = 0; offset < length;) {
    // The last piece is the remainder: document_piece + 10 bytes take two rounds, the second of
    // 10.
    const int n = static_cast<int>(std::min<std::int64_t>(length - offset, document_piece));
    if (int rc = sqlite3_blob_read(blob, piece.data(), n, static_cast<int>(offset));
        rc != SQLITE_OK)
      return rc;
    if (!output.write(std::span<const unsigned char>(piece.data(), static_cast<std::size_t>(n))))
      return SQLITE_ABORT;
    offset += n;
  }
  return SQLITE_OK;
}

int write_blob_pieces(sqlite3_blob* blob, document_input& input,
                      std::vector<unsigned char>& piece) {
  if (piece.size() < document_piece) piece.resize(document_piece);
  for (std::int64_t offset = 0; offset < input.length;) {
    const int n = static_cast<int>(std::min<std::int64_t>(input.length - offset, document_piece));
    // A stop here leaves the earlier pieces in the blob; only a rollback by the caller takes them
    // out.
    if (!input.read(std::span<unsigned char>(piece.data(), static_cast<std::size_t>(n))))
      return SQLITE_ABORT;
    if (int rc = sqlite3_blob_write(blob, piece.data(), n, static_cast<int>(offset));
        rc != SQLITE_OK)
      return rc;
    offset += n;
  }
  return SQLITE_OK;
}

}  // namespace eulcp
