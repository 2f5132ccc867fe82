// The copy read back from the target before it is committed, and compared with the file.
#pragma once

#include "db/runtime.h"
#include "db/statement_records.h"

namespace eulcp {

// Reads the document of the new row (copy.row.new_doc_id) into a block of its own and compares
// it byte for byte with the copy's document, and its DOC_LENGTH with the copy's length. True,
// having said so, when they are equal; false, having printed why, when they differ or the read-back
// fails (nothing printed when an interrupt broke it). The open work is left as it is: undoing it is
// the caller's.
bool verify_copy(runtime& rt, const workbook_copy& copy);

}  // namespace eulcp
