// The statements of a load, each failure undoing the open work of the current session.
#pragma once

#include <string_view>

#include "db/run_statement.h"
#include "db/runtime.h"
#include "db/statement_catalogue.h"
#include "transfer/transfer_messages.h"
#include "transfer/transfer_result.h"

namespace eulcp {

class load_steps {
 public:
  explicit load_steps(runtime& rt) : rt_(rt) {}

  // Runs one statement that fills nothing; a failure undoes the open work of the current session.
  template <class In>
  bool run(const typed_statement<In, no_outputs>& s, const In& in = {}) {
    if (!eulcp::run(rt_, s, in).failed()) return true;
    roll_back();
    return false;
  }
  // Runs one statement that fills a row, which it returns; a failure undoes the open work of the
  // current session.
  template <class In, class Out>
  fetched<Out> fetch(const typed_statement<In, Out>& s, const In& in = {}) {
    fetched<Out> r = eulcp::run(rt_, s, in);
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
    print_not_inserted(copy_name);
    roll_back();
    return false;
  }
  runtime& session_runtime() const { return rt_; }

  void roll_back() {
    if (eulcp::run(rt_, statements::rollback_work).failed()) rollback_failed_ = true;
  }

  // How a load that went wrong ends: when its work could not be undone, nothing more may run on
  // any session, above all not the commit that ends the run.
  transfer_result failure() const {
    return rollback_failed_ ? transfer_result::stop_run : transfer_result::failed;
  }

 private:
  runtime& rt_;
  bool rollback_failed_ = false;
};

}  // namespace eulcp
