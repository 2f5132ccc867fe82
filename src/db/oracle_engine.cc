#include "db/oracle_engine.h"

namespace eulcp {

std::unique_ptr<session> oracle_engine::connect(const connect_parts&, db_status& status) {
  status = {-12154, "No Oracle client is available: only sqlite: databases can be used"};
  return nullptr;
}

}  // namespace eulcp
