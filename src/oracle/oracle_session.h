// A session on an Oracle database through the Oracle Call Interface.
#pragma once

#include <memory>

#include "db/connect_text.h"
#include "db/session.h"
#include "oracle/oci_api.h"
#include "oracle/oci_calls.h"
#include "oracle/oracle_client.h"

namespace eulcp {

// Attaches to the database that `parts` names and logs on: with the user and password, or, for
// "/" and "/@identifier", as the operating system account or wallet allows. On failure returns
// null, with everything it opened closed again, and says why in `status`; a logon that
// succeeds with a warning (ORA-28002: the password will expire) gives its text there. The
// session holds the client, whose environment is the parent of its handles, until it goes.
std::unique_ptr<session> open_oracle_session(std::shared_ptr<const oracle_client> client,
                                             const connect_parts& parts, db_status& status);

}  // namespace eulcp
