// Sessions on Oracle databases, through an Oracle client installed on the machine.
#pragma once

#include <memory>

#include "db/connect_text.h"
#include "db/session.h"

namespace eulcp {

class oracle_engine {
 public:
  // Opens a session; on failure returns null and says why in `status`.
  std::unique_ptr<session> connect(const connect_parts& parts, db_status& status);
};

}  // namespace eulcp
