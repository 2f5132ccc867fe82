// Statements that only the tests issue. No copy draws an id from a version 3 EUL's sequence (a
// copy's target is always a version 4 EUL), yet the engine serves that sequence as it serves
// version 4's.
#pragma once

#include "db/statement_catalogue.h"

namespace eulcp::testing {

inline constexpr typed_statement<no_inputs, new_id> v3_new_id{
    "v3_new_id",
    statement_kind::select_into,
    "select EUL_ID_SEQ.nextval  into :b0  from DUAL ",
    {output<&new_id::id>}};

}  // namespace eulcp::testing
