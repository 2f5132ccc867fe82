#include "engines/engine_choice.h"

#include "db/connect_text.h"
#include "sqlite/sqlite_session.h"

namespace eulcp {

std::unique_ptr<session> engine_choice::open(std::string_view connect_text, db_status& status) {
  connect_parts parts = split_connect_text(connect_text);
  if (parts.identifier.starts_with(embedded_prefix))
    return open_sqlite_session(parts.identifier.substr(embedded_prefix.size()), status);
  return oracle_.connect(parts, status);
}

}  // namespace eulcp
