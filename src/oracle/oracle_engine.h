// Sessions on Oracle databases, through an Oracle client installed on the machine.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/connect_text.h"
#include "db/session.h"

namespace eulcp {

class oracle_client;

class oracle_engine {
 public:
  // Looks for the client under these names, in this order (platform::client_library_names()
  // gives the usual ones).
  explicit oracle_engine(std::vector<std::string> library_names);
  // The client's environment goes with the last session the engine opened, which may outlive it.
  ~oracle_engine();
  oracle_engine(const oracle_engine&) = delete;
  oracle_engine& operator=(const oracle_engine&) = delete;

  // Loads the client, once; false, saying why in `status`, when there is no client to load.
  bool load_client(db_status& status);
  // Opens a session, loading the client on first use; on failure returns null and says why in
  // `status`.
  std::unique_ptr<session> connect(const connect_parts& parts, db_status& status);

 private:
  std::vector<std::string> library_names_;
  std::shared_ptr<const oracle_client> client_;
};

}  // namespace eulcp
