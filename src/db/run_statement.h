// The one way a catalogue statement is run and its failure reported.
#pragma once

#include <cstdio>

#include "db/host_values.h"
#include "db/runtime.h"

namespace eulcp {

enum class statement_outcome { done, no_row, failed };

// Runs entry `number` of the catalogue with the values it binds and records its outcome in
// values.ca; prints nothing. A query of many rows needs `each_row`.
statement_outcome execute_statement(runtime& rt, host_values& values, int number,
                                    const row_visitor* each_row = nullptr);

// Runs entry `number` of the catalogue with the values it binds; a failure is reported on `out`.
// Once the run is interrupted every statement fails, unreported, and none reaches a session.
statement_outcome run_statement(runtime& rt, host_values& values, int number,
                                std::FILE* out = stdout);

// Runs a query of many rows: after each row has been written into its host variables,
// `each_row` is called, and its false ends the query there. Done also when no row was found; a
// failure is reported on `out`.
statement_outcome run_query(runtime& rt, host_values& values, int number,
                            const row_visitor& each_row, std::FILE* out = stdout);

// Prints the report of the failure in values.ca; returns 1.
int report_oracle_error(const sqlca& ca, std::FILE* out = stdout);

}  // namespace eulcp
