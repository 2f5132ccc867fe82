// The load: a workbook file into a version 4 EUL as a new workbook row, all or nothing.
#pragma once

#include <string>
#include <string_view>

#include "db/host_types.h"
#include "db/runtime.h"
#include "db/statement_records.h"
#include "transfer/copy/copy_request.h"
#include "transfer/copy/dumped_document.h"
#include "transfer/run_output.h"
#include "transfer/transfer_result.h"

namespace eulcp {

// The workbook `source` names (workbook=, and its owner in a version 3 EUL) is copied with the
// file's document; the copy's owner is request.toschema. A target logs on with `connect`, the
// run's connect variable.
transfer_result load_workbook(runtime& rt, const named_workbook_of_owner& source, logon& connect,
                              const std::string& file, const copy_request& request,
                              const run_output& out);

// The same with the file that a dump of this run wrote: its bytes are read again in pieces and
// taken only as the dump wrote them, of its length and its SHA-256, so a file that others who
// may write beside it replaced since fails the load ("The output file %s was changed by someone
// else"), rolled back. A dump straight into a pipe or a device kept its bytes: they are taken.
transfer_result load_document(runtime& rt, const named_workbook_of_owner& source, logon& connect,
                              const std::string& file, const dumped_document& dumped,
                              const copy_request& request, const run_output& out);

}  // namespace eulcp
