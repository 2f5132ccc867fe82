// The copy read back from the target before it is committed, and compared with the file.
#pragma once

#include "db/statement_records.h"
#include "transfer/copy/load_steps.h"

namespace eulcp {

// Reads the document of the new row (copy.row.new_doc_id) into a block of its own and compares
// it byte for byte with the copy's document, and its DOC_LENGTH with the copy's length, on the
// session of `steps`. True, having said so, when they are equal; false, with why in the problems
// of `steps`, when they differ or the read-back fails (nothing when an interrupt broke it). The
// open work is left as it is: undoing it is the caller's.
bool verify_copy(load_steps& steps, const workbook_copy& copy);

}  // namespace eulcp
