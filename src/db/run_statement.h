// The one way a catalogue statement is run: it takes its own input record and returns the row it
// filled. Nothing here prints: a failure comes back in the result for the caller to report.
#pragma once

#include <concepts>
#include <functional>

#include "db/runtime.h"
#include "db/statement.h"

namespace eulcp {

enum class statement_outcome { done, no_row, failed };

// What a statement run came to, with the engine's answer behind it.
struct statement_result {
  statement_outcome outcome = statement_outcome::done;
  db_status status;

  bool failed() const { return outcome == statement_outcome::failed; }
};

// What a statement that fills a row came to, and the row: written only when one was found.
template <class Row>
struct fetched {
  statement_result result;
  Row row;
};

// Runs `s` with `in` bound and its outputs written into `out`. A query of many rows needs
// `each_row`. Once the run is interrupted every statement fails, and none reaches a session.
statement_result execute_untyped(runtime& rt, const statement& s, const void* in, void* out,
                                 const row_visitor* each_row = nullptr);

// A statement that fills nothing: its outcome.
template <class In>
statement_result run(runtime& rt, const typed_statement<In, no_outputs>& s, const In& in = {}) {
  no_outputs none;
  return execute_untyped(rt, s.untyped, &in, &none);
}

// A statement that fills one row: the row as it starts (a document's block, given by the
// caller), then as the statement left it.
template <class In, class Out>
requires(!std::same_as<Out, no_outputs>) fetched<Out> run(runtime& rt,
                                                          const typed_statement<In, Out>& s,
                                                          const In& in = {}, Out row = {}) {
  fetched<Out> r{{}, std::move(row)};
  r.result = execute_untyped(rt, s.untyped, &in, &r.row);
  return r;
}

// The same into the caller's `row`, of which only the outputs are written: a large row is neither
// copied nor cleared for each run.
template <class In, class Out>
requires(!std::same_as<Out, no_outputs>) statement_result
    run_into(runtime& rt, const typed_statement<In, Out>& s, const In& in, Out& row) {
  return execute_untyped(rt, s.untyped, &in, &row);
}

// Runs a query of many rows: each row is handed to `each_row` as it is fetched, and its false
// ends the query there. Done also when no row was found.
template <class In, class Row>
statement_result run_query(runtime& rt, const typed_statement<In, Row>& s, const In& in,
                           const std::function<bool(const Row&)>& each_row) {
  Row row{};
  const row_visitor visit = [&] { return each_row(row); };
  return execute_untyped(rt, s.untyped, &in, &row, &visit);
}

}  // namespace eulcp
