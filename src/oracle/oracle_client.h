// The Oracle client as the engine sees it: a library loaded once, with every OCI entry point that
// the engine calls resolved at load, so that a broken client fails before any logon.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/session.h"
#include "oracle/oci_api.h"
#include "oracle/oci_calls.h"
#include "oracle/oracle_library.h"

namespace eulcp {

class oracle_client {
 public:
  // Loads the first of the libraries found; null, with the reason in `status`, when none is
  // usable.
  static std::unique_ptr<oracle_client> load(const std::vector<std::string>& names,
                                             db_status& status);

  oracle_client(const oracle_client&) = delete;
  oracle_client& operator=(const oracle_client&) = delete;

  // Every OCI call of the engine goes through these.
  const oci_calls& calls() const { return calls_; }

 private:
  oracle_client() = default;

  client_library library_;
  oci::functions api_;
  oci_calls calls_{api_};
};

}  // namespace eulcp
