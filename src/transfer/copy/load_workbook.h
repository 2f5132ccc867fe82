// The load: a workbook file into a version 4 EUL as a new workbook row, all or nothing.
#pragma once

#include <string>
#include <string_view>

#include "db/host_values.h"
#include "db/runtime.h"
#include "transfer/copy/copy_request.h"
#include "transfer/run_output.h"
#include "transfer/transfer_result.h"

namespace eulcp {

// The copy's owner is values.target_owner (toschema=); request.toschema is a set's.
transfer_result load_workbook(runtime& rt, host_values& values, const std::string& file,
                              const copy_request& request, const run_output& out);

}  // namespace eulcp
