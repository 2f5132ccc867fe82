// The files SQLite plays into a database at its next read: a rollback journal or a write-ahead log
// beside it, which whoever may write in the database's folder can put there at any moment.
#pragma once

namespace eulcp {

// The name of a VFS that works as the platform's default one, but refuses a journal or a
// write-ahead log that is a link or belongs to another user than the database file's owner (root
// aside) whenever SQLite looks for one or opens it: the statement then fails and nothing is
// played. Registered at the first call.
const char* guarded_vfs_name();

}  // namespace eulcp
