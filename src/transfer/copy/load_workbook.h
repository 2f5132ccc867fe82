// The load: a workbook file into a version 4 EUL as a new workbook row, all or nothing.
#pragma once

#include <string>
#include <string_view>

#include "db/host_types.h"
#include "db/runtime.h"
#include "db/statement_records.h"
#include "transfer/copy/copy_request.h"
#include "transfer/run_output.h"
#include "transfer/transfer_result.h"

namespace eulcp {

// The workbook `source` names (workbook=, and its owner in a version 3 EUL) is copied with the
// file's document; the copy's owner is request.toschema. A target logs on with `connect`, the
// run's connect variable.
transfer_result load_workbook(runtime& rt, const named_workbook_of_owner& source, logon& connect,
                              const std::string& file, const copy_request& request,
                              const run_output& out);

// The same with a document read already: the bytes that a dump of this run wrote into its file,
// never the file read back by its name, which others who may write beside it can replace.
transfer_result load_document(runtime& rt, const named_workbook_of_owner& source, logon& connect,
                              document_block& document, const copy_request& request,
                              const run_output& out);

}  // namespace eulcp
