// The statements of a load, each failure undoing the open work of the current session.
#pragma once

#include <string_view>
#include <utility>

#include "db/host_values.h"
#include "db/run_statement.h"
#include "db/runtime.h"
#include "db/transaction_guard.h"
#include "transfer/report.h"
#include "transfer/run_output.h"
#include "transfer/transfer_messages.h"
#include "transfer/transfer_result.h"

namespace eulcp {

class load_steps {
 public:
  load_steps(runtime& rt, host_values& values, const run_output& out)
      : rt_(rt), values_(values), out_(out), change_(rt, values) {}

  // Runs one statement; a failure undoes the open work of the current session.
  bool run(const statement& s, statement_outcome& outcome) {
    if (s.kind == statement_kind::insert || s.kind == statement_kind::update_rows ||
        s.kind == statement_kind::delete_rows)
      change_.changing();
    statement_result result = run_statement(rt_, values_, s);
    outcome = result.outcome;
    messages::add_failure(problems_, result);
    if (outcome == statement_outcome::failed) roll_back();
    return outcome != statement_outcome::failed;
  }
  bool run(const statement& s) {
    statement_outcome ignored;
    return run(s, ignored);
  }
  // An insert that nothing refused may still have been dropped (a trigger's RAISE(IGNORE)): the
  // copy is in when its engine says one row went in, or says nothing of rows.
  bool run_insert(const statement& s, std::string_view copy_name) {
    if (!run(s)) return false;
    std::optional<std::uint64_t> rows = rt_.rows_changed();
    if (!rows || *rows == 1) return true;
    problems_.push_back(messages::not_inserted(copy_name));
    roll_back();
    return false;
  }
  runtime& session_runtime() const { return rt_; }
  const run_output& output() const { return out_; }
  // What went wrong so far, in its order, for the caller to add to.
  report& problems() { return problems_; }
  // A line said in its order: behind the problems found so far, which the run prints later.
  void say(message m) {
    if (problems_.empty())
      out_.say(m);
    else
      problems_.push_back(std::move(m));
  }

  // Keeps the load's work; a commit that failed is rolled back.
  bool commit() {
    statement_result result = change_.commit(statements::commit_load);
    messages::add_failure(problems_, result);
    if (result.failed()) roll_back();
    return !result.failed();
  }
  void roll_back() { messages::add_failure(problems_, change_.roll_back()); }
  // Whether the work was committed or rolled back already.
  bool ended() const { return change_.ended(); }

  // How a load that went wrong ends, with what went wrong: when its work could not be undone,
  // nothing more may run on any session, above all not the commit that ends the run.
  transfer_result failure() {
    return {change_.rollback_failed() ? transfer_result::stop_run : transfer_result::failed,
            std::move(problems_)};
  }

 private:
  runtime& rt_;
  host_values& values_;
  const run_output& out_;
  report problems_;
  transaction_guard change_;
};

}  // namespace eulcp
