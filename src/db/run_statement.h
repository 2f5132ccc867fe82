// The one way a catalogue statement is run and its failure reported.
#pragma once

#include <cstdio>

#include "db/host_values.h"
#include "db/runtime.h"
#include "db/statement_catalogue.h"

namespace eulcp {

enum class statement_outcome { done, no_row, failed };

// What a statement run came to, with the engine's answer behind it.
struct statement_result {
  statement_outcome outcome = statement_outcome::done;
  db_status status;

  bool failed() const { return outcome == statement_outcome::failed; }
};

// Runs `s` with the values it binds; prints nothing. A query of many rows needs `each_row`.
statement_result execute_statement(runtime& rt, host_values& values, const statement& s,
                                   const row_visitor* each_row = nullptr);

// Runs `s` with the values it binds; a failure is reported on `out`. Once the run is
// interrupted every statement fails, unreported, and none reaches a session.
statement_result run_statement(runtime& rt, host_values& values, const statement& s,
                               std::FILE* out = stdout);

// Runs a query of many rows: after each row has been written into its host variables,
// `each_row` is called, and its false ends the query there. Done also when no row was found; a
// failure is reported on `out`.
statement_result run_query(runtime& rt, host_values& values, const statement& s,
                           const row_visitor& each_row, std::FILE* out = stdout);

// Prints the report of a failure, its message cut as the client's communications area cuts it;
// returns 1.
int report_oracle_error(const db_status& status, std::FILE* out = stdout);

}  // namespace eulcp
