#include "oracle/oracle_engine.h"

#include "oracle/oracle_client.h"
#include "oracle/oracle_session.h"

namespace eulcp {

oracle_engine::oracle_engine(std::vector<std::string> library_names)
    : library_names_(std::move(library_names)) {}
oracle_engine::~oracle_engine() = default;

bool oracle_engine::load_client(db_status& status) {
  if (!client_) client_ = oracle_client::load(library_names_, status);
  return client_ != nullptr;
}

std::unique_ptr<session> oracle_engine::connect(const connect_parts& parts, db_status& status) {
  if (!load_client(status)) return nullptr;
  return open_oracle_session(client_, parts, status);
}

}  // namespace eulcp
