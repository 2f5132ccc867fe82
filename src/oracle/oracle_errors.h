// Turning an OCI return code into the engine's answer, with the client's own error text.
#pragma once

#include <string>

#include "db/session.h"
#include "oracle/oci_api.h"

namespace eulcp {

inline bool oci_succeeded(oci::sword rc) {
  return rc == oci::success || rc == oci::success_with_info;
}

// The failure that `rc` reports: the first error record of `handle` (an error handle, or the
// environment for its own creation and its handles), read with `error_get` (OCIErrorGet), its
// first line without trailing blanks.
db_status oci_failure(oci::error_get_fn error_get, oci::handle* handle, oci::ub4 handle_type,
                      oci::sword rc);
// What a success with information (OCI_SUCCESS_WITH_INFO) says, read as an error's record is:
// empty when it left none.
std::string oci_warning(oci::error_get_fn error_get, oci::handle* handle);

}  // namespace eulcp
