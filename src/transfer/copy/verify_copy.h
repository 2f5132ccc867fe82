// The copy read back from the target before it is committed, and compared with the file.
#pragma once

#include "db/host_values.h"
#include "db/runtime.h"

namespace eulcp {

// Reads the document of the new row (values.row.new_doc_id) into a block of its own and compares
// it byte for byte with the file's bytes in values.document_buffer, and its DOC_LENGTH with the
// file's length. True, having said so, when they are equal; false, having printed why, when they
// differ or the read-back fails (nothing printed when an interrupt broke it). The open work is
// left as it is: undoing it is the caller's.
bool verify_copy(runtime& rt, host_values& values);

}  // namespace eulcp
