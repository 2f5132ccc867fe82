// The copy read back from the target before it is committed, and compared with the file.
#pragma once

#include <array>

#include "db/statement_records.h"
#include "transfer/copy/load_steps.h"

namespace eulcp {

// Reads the document of the new row (copy.row.new_doc_id) back in pieces and compares its
// SHA-256 with `sent`, the digest of what went in, and its DOC_LENGTH and length with the copy's
// length, on the session of `steps`. True, having said so, when they are equal; false, with why in
// the problems of `steps`, when they differ or the read-back fails (nothing when an interrupt broke
// it). The open work is left as it is: undoing it is the caller's.
bool verify_copy(load_steps& steps, const workbook_copy& copy,
                 const std::array<unsigned char, 32>& sent);

}  // namespace eulcp
