// action=load -all: the workbooks of a set's folder into the target EUL in one transaction.
#pragma once

#include <string_view>

#include "db/host_values.h"
#include "db/runtime.h"
#include "transfer/sets/copy_set.h"
#include "transfer/transfer_result.h"

namespace eulcp {

// The set is the folder's workbooks.csv, kept by the list's filters (values.owner_filter and
// the workbook= text); the source session gives only the ids.
transfer_result load_set(runtime& rt, host_values& values, std::string_view folder,
                         const copy_request& request, const run_output& out);

}  // namespace eulcp
