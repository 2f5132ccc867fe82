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

// The same with what a dump of this run wrote into `file`, read again in pieces through the
// descriptor it was written with, never by the file's name, which others who may write beside it
// can take over; where that cannot be kept, the bytes the dump kept. Taken only as the dump wrote
// them, of its length and its SHA-256: otherwise "The output file %s was changed by someone
// else", rolled back.
transfer_result load_document(runtime& rt, const named_workbook_of_owner& source, logon& connect,
                              const std::string& file, dumped_document& dumped,
                              const copy_request& request, const run_output& out);

}  // namespace eulcp
