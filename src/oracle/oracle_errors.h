// Turning an OCI return code into the engine's answer, with the client's own error text.
#pragma once

#include <string_view>

#include "db/session.h"
#include "oracle/oci_api.h"

namespace eulcp {

inline bool oci_succeeded(oci::sword rc) {
  return rc == oci::success || rc == oci::success_with_info;
}

// The failure that `rc` reports: the first error record of `handle` (an error handle, or the
// environment for its own creation), its first line without trailing blanks.
db_status oci_failure(const oci::functions& api, oci::handle* handle, oci::ub4 handle_type,
                      oci::sword rc);

// Success and success with information are done; everything else is the failure it reports.
db_status oci_status(const oci::functions& api, oci::handle* error, oci::sword rc);

// The first line of a client message, without the blanks at its end.
std::string_view first_line(std::string_view text);

}  // namespace eulcp
