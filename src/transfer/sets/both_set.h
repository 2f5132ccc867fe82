// action=both -all: every workbook of a selection copied from EUL to EUL directly.
#pragma once

#include "db/host_values.h"
#include "db/runtime.h"
#include "transfer/sets/copy_set.h"
#include "transfer/transfer_result.h"

namespace eulcp {

// The set is what a list with the same filters shows of the current session's EUL.
transfer_result both_set(runtime& rt, host_values& values, const copy_request& request,
                         const run_output& out);

}  // namespace eulcp
