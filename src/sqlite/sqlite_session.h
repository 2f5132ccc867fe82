// The embedded engine: one SQLite database file holding one EUL.
#pragma once

#include <memory>
#include <string_view>

#include "db/session.h"

namespace eulcp {

// Opens an existing database file for reading and writing; never creates one. On failure returns
// null and says why in `status`.
std::unique_ptr<session> open_sqlite_session(std::string_view path, db_status& status);

}  // namespace eulcp
