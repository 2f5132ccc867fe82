#include "transfer/copy/eul_of_run.h"

#include "db/connect_text.h"
#include "platform/files.h"

namespace eulcp {

namespace {

// The path of the embedded EUL that a connect text names; empty for an Oracle database.
std::string embedded_eul(std::string_view text) {
  std::string_view identifier = split_connect_text(text).identifier;
  if (!identifier.starts_with(embedded_prefix)) return {};
  return std::string(identifier.substr(embedded_prefix.size()));
}

// SQLite names the journal, the write-ahead log and its shared memory after the database file
// that its links lead to.
std::string database_file(const std::string& eul) {
  std::string database;
  if (!platform::resolve_links(eul, database)) database = eul;
  return database;
}

}  // namespace

bool is_an_eul_of_run(const std::string& file, std::span<const std::string_view> connect_texts) {
  if (platform::names_run_descriptor(file, false)) return true;
  for (std::string_view text : connect_texts) {
    std::string eul = embedded_eul(text);
    if (eul.empty()) continue;
    if (platform::same_file(file, eul)) return true;
    std::string database = database_file(eul);
    for (std::string_view suffix : {"-journal", "-wal", "-shm"})
      if (platform::same_file(file, database + std::string(suffix))) return true;
  }
  return false;
}

std::string foreign_journal(std::span<const std::string_view> connect_texts) {
  for (std::string_view text : connect_texts) {
    std::string eul = embedded_eul(text);
    if (eul.empty()) continue;
    std::string database = database_file(eul);
    for (std::string_view suffix : {"-journal", "-wal"}) {
      std::string journal = database + std::string(suffix);
      if (!platform::journal_belongs_with(database, journal)) return journal;
    }
  }
  return {};
}

}  // namespace eulcp
