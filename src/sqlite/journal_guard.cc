#include "sqlite/journal_guard.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "platform/files.h"

namespace eulcp {
namespace {

sqlite3_vfs* platform_vfs = nullptr;
sqlite3_vfs guarded_vfs{};

// SQLite names a database's journal and log after the database's full path.
bool foreign_journal(const char* name) {
  if (name == nullptr) return false;
  std::string_view path(name);
  for (std::string_view suffix : {std::string_view("-journal"), std::string_view("-wal")}) {
    if (!path.ends_with(suffix)) continue;
    std::string database(path.substr(0, path.size() - suffix.size()));
    return !platform::journal_belongs_with(database, std::string(path));
  }
  return false;
}

int guarded_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                 int* out_flags) {
  if ((flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) != 0 && foreign_journal(name)) {
    file->pMethods = nullptr;
    return SQLITE_CANTOPEN;
  }
  return platform_vfs->xOpen(platform_vfs, name, file, flags, out_flags);
}

// Asked before a hot journal is opened: one that is not the owner's is an error, never "none",
// or SQLite would write its own journal through another user's link.
int guarded_access(sqlite3_vfs*, const char* name, int flags, int* result) {
  if (foreign_journal(name)) return SQLITE_IOERR_ACCESS;
  return platform_vfs->xAccess(platform_vfs, name, flags, result);
}

const char* registered() {
  if (sqlite3_initialize() != SQLITE_OK) return nullptr;
  platform_vfs = sqlite3_vfs_find(nullptr);
  if (platform_vfs == nullptr) return nullptr;
  // Everything else as the platform's own: its methods find what they need in pAppData.
  guarded_vfs = *platform_vfs;
  guarded_vfs.pNext = nullptr;
  guarded_vfs.zName = "eulcp-guarded";
  guarded_vfs.xOpen = guarded_open;
  guarded_vfs.xAccess = guarded_access;
  if (sqlite3_vfs_register(&guarded_vfs, 0) != SQLITE_OK) return nullptr;
  return guarded_vfs.zName;
}

}  // namespace

const char* guarded_vfs_name() {
  static const char* name = registered();
  return name;
}

}  // namespace eulcp
