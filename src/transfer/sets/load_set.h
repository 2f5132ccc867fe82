// action=load -all: the workbooks of a set's folder into the target EUL in one transaction.
#pragma once

#include <string_view>

#include "db/runtime.h"
#include "db/statement_records.h"
#include "transfer/sets/copy_set.h"
#include "transfer/transfer_result.h"

namespace eulcp {

// The set is the folder's workbooks.csv, kept by the list's `filters`; the source session gives
// only the ids. A target logs on with `connect`, the run's connect variable.
transfer_result load_set(runtime& rt, const list_filters& filters, logon& connect,
                         std::string_view folder, const copy_request& request,
                         const run_output& out);

}  // namespace eulcp
