#include "transfer/copy/eul_of_run.h"

#include "db/connect_text.h"
#include "platform/files.h"

namespace eulcp {

bool is_an_eul_of_run(const std::string& file, std::span<const std::string_view> connect_texts) {
  for (std::string_view text : connect_texts) {
    std::string_view identifier = split_connect_text(text).identifier;
    if (!identifier.starts_with(embedded_prefix)) continue;
    std::string eul(identifier.substr(embedded_prefix.size()));
    if (eul.empty()) continue;
    if (platform::same_file(file, eul)) return true;
    // SQLite names the journal, the write-ahead log and its shared memory after the database file
    // that its links lead to.
    std::string database;
    if (!platform::resolve_links(eul, database)) database = eul;
    for (std::string_view suffix : {"-journal", "-wal", "-shm"})
      if (platform::same_file(file, database + std::string(suffix))) return true;
  }
  return false;
}

}  // namespace eulcp
