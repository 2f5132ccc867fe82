// The one way a catalogue statement is run.
#pragma once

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

// Runs `s` with the values it binds. Once the run is interrupted every statement fails, and
// none reaches a session.
statement_result run_statement(runtime& rt, host_values& values, const statement& s);

// Runs a query of many rows: after each row has been written into its host variables,
// `each_row` is called, and its false ends the query there. Done also when no row was found.
statement_result run_query(runtime& rt, host_values& values, const statement& s,
                           const row_visitor& each_row);

}  // namespace eulcp
