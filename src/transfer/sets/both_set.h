// action=both -all: every workbook of a selection copied from EUL to EUL directly.
#pragma once

#include "db/runtime.h"
#include "db/statement_records.h"
#include "transfer/sets/copy_set.h"
#include "transfer/transfer_result.h"

namespace eulcp {

// The set is what a list with `filters` shows of the current session's EUL; a target logs on with
// `connect`, the run's connect variable.
transfer_result both_set(runtime& rt, const list_filters& filters, logon& connect,
                         const copy_request& request, const run_output& out);

}  // namespace eulcp
