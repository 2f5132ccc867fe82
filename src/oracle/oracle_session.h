// A session on an Oracle database through the Oracle Call Interface.
#pragma once

#include <memory>

#include "db/connect_text.h"
#include "db/session.h"
#include "oracle/oci_api.h"
#include "oracle/oci_calls.h"

namespace eulcp {

// Attaches to the database that `parts` names and logs on: with the user and password, or, for
// "/" and "/@identifier", as the operating system account or wallet allows. On failure returns
// null, with everything it opened closed again, and says why in `status`. `calls` and `env` must
// outlive the session.
std::unique_ptr<session> open_oracle_session(const oci_calls& calls, oci::handle* env,
                                             const connect_parts& parts, db_status& status);

}  // namespace eulcp
