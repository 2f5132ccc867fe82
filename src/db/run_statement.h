// The one way a catalogue statement is run and its failure reported.
#pragma once

#include <cstdio>

#include "db/host_values.h"
#include "db/runtime.h"

namespace eulcp {

enum class statement_outcome { done, no_row, failed };

// Runs entry `number` of the catalogue with the values it binds; a failure is reported on `out`.
statement_outcome run_statement(runtime& rt, host_values& values, int number,
                                std::FILE* out = stdout);

// Prints the report of the failure in values.ca; returns 1.
int report_oracle_error(const sqlca& ca, std::FILE* out = stdout);

}  // namespace eulcp
