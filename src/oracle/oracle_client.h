// The Oracle client as the engine sees it: a library loaded once, with every OCI entry point that
// the engine calls resolved at load, so that a broken client fails before any logon.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/session.h"
#include "oracle/oci_api.h"
#include "oracle/oracle_library.h"

namespace eulcp {

class oracle_client {
 public:
  // Loads the first of the libraries found; null, with the reason in `status`, when none is
  // usable.
  static std::unique_ptr<oracle_client> load(const std::vector<std::string>& names,
                                             db_status& status);

  // Every OCI call of the engine goes through this table.
  const oci::functions& api() const { return api_; }

 private:
  client_library library_;
  oci::functions api_;
};

}  // namespace eulcp
