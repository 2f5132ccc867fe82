// The statements of a load, each failure undoing the open work of the current session.
#pragma once

#include <string_view>
#include <utility>

#include "db/run_statement.h"
#include "db/runtime.h"
#include "db/statement_catalogue.h"
#include "db/transaction_guard.h"
#include "transfer/report.h"
#include "transfer/run_output.h"
#include "transfer/transfer_messages.h"
#include "transfer/transfer_result.h"

namespace eulcp {

class load_steps {
 public:
  load_steps(runtime& rt, const run_output& out) : rt_(rt), out_(out), change_(rt) {}

  // Runs one statement that fills nothing; a failure undoes the open work of the current session.
  template <class In>
  bool run(const typed_statement<In, no_outputs>& s, const In& in = {}) {
    changing(s.untyped);
    statement_result result = eulcp::run(rt_, s, in);
    messages::add_failure(problems_, result);
    if (!result.failed()) return true;
    roll_back();
    return false;
  }
  // Runs one statement that fills a row, which it returns; a failure undoes the open work of the
  // current session.
  template <class In, class Out>
  fetched<Out> fetch(const typed_statement<In, Out>& s, const In& in = {}) {
    changing(s.untyped);
    fetched<Out> r = eulcp::run(rt_, s, in);
    messages::add_failure(problems_, r.result);
    if (r.result.failed()) roll_back();
    return r;
  }
  // An insert that nothing refused may still have been dropped (a trigger's RAISE(IGNORE)): the
  // copy is in when its engine says one row went in, or says nothing of rows.
  template <class In>
  bool run_insert(const typed_statement<In, no_outputs>& s, const In& in,
                  std::string_view copy_name) {
    if (!run(s, in)) return false;
    std::optional<std::uint64_t> rows = rt_.rows_changed();
    if (!rows || *rows == 1) return true;
    problems_.push_back(messages::not_inserted(copy_name));
    roll_back();
    return false;
  }
  // A check that finds a row only when a change was dropped (a trigger's RAISE(IGNORE), a rule):
  // the copy is then refused, and the open work undone.
  template <class In>
  bool kept(const typed_statement<In, found_one>& check, const In& in, std::string_view copy_name) {
    fetched<found_one> f = fetch(check, in);
    if (f.result.failed()) return false;
    if (f.result.outcome == statement_outcome::no_row) return true;
    problems_.push_back(messages::change_refused(copy_name));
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

  // Keeps the load's work; a commit that failed is rolled back, unless the engine cannot tell
  // whether it held: then nothing is said to be undone, and nothing more may run.
  bool commit() {
    statement_result result = change_.commit(statements::commit_load);
    if (result.failed() && result.status.outcome_unknown) {
      commit_unknown_ = true;
      problems_.push_back(messages::commit_outcome_unknown());
      messages::add_failure(problems_, result);
      return false;
    }
    messages::add_failure(problems_, result);
    if (result.failed()) roll_back();
    return !result.failed();
  }
  bool commit_outcome_unknown() const { return commit_unknown_; }
  void roll_back() { messages::add_failure(problems_, change_.roll_back()); }
  // Whether the work was committed or rolled back already.
  bool ended() const { return change_.ended(); }

  // How a load that went wrong ends, with what went wrong: when its work could not be undone,
  // nothing more may run on any session, above all not the commit that ends the run.
  transfer_result failure() {
    return {change_.rollback_failed() || commit_unknown_ ? transfer_result::stop_run
                                                         : transfer_result::failed,
            std::move(problems_)};
  }

 private:
  void changing(const statement& s) {
    if (s.kind == statement_kind::insert || s.kind == statement_kind::update_rows ||
        s.kind == statement_kind::delete_rows)
      change_.changing();
  }

  runtime& rt_;
  const run_output& out_;
  report problems_;
  transaction_guard change_;
  bool commit_unknown_ = false;
};

}  // namespace eulcp
