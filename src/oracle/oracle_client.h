// The Oracle client as the engine sees it: a library loaded once, with every OCI entry point that
// the engine calls resolved at load, so that a broken client fails before any logon.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/session.h"
#include "oracle/oci_api.h"
#include "oracle/oci_calls.h"
#include "oracle/oracle_handles.h"
#include "oracle/oracle_library.h"

namespace eulcp {

// Its environment handle is the parent of every other: the engine and each session it opened
// share the client, which frees the environment after the last of them has gone. A session kept
// to the end of the process (a break that hangs in it) keeps the environment to the end too.
class oracle_client {
 public:
  // Loads the first of the libraries found and makes its environment; null, with the reason in
  // `status`, when none is usable.
  static std::shared_ptr<const oracle_client> load(const std::vector<std::string>& names,
                                                   db_status& status);

  oracle_client(const oracle_client&) = delete;
  oracle_client& operator=(const oracle_client&) = delete;

  // Every OCI call of the engine goes through these.
  const oci_calls& calls() const { return calls_; }
  oci::handle* environment() const { return env_.get(); }

 private:
  oracle_client() = default;

  client_library library_;
  oci::functions api_;
  oci_calls calls_{api_};
  oci_handle env_;  // declared after the calls, so freed while they are still there
};

}  // namespace eulcp
