// The open work of a change, in the manner of SQLiteCpp's Transaction: ended by commit() or
// roll_back(), each returning the engine's answer, and rolled back by its destructor when it
// goes out of scope with a change neither committed nor rolled back (an early return, an
// exception on its way to the run's boundary).
#pragma once

#include <cstddef>

#include "db/run_statement.h"
#include "db/runtime.h"
#include "db/statement_catalogue.h"

namespace eulcp {

class transaction_guard {
 public:
  // Taken where a change begins; nothing is sent until a change or an end.
  explicit transaction_guard(runtime& rt) noexcept : rt_(rt) {}
  ~transaction_guard();
  transaction_guard(const transaction_guard&) = delete;
  transaction_guard& operator=(const transaction_guard&) = delete;

  // A change goes out on the current session: from here there is open work to undo there.
  void changing() noexcept;
  // Keeps the open work of the current session through `commit`, a commit statement. A commit
  // that failed leaves the work open, for the caller to roll back, unless its outcome is unknown:
  // then the work is ended, kept or not.
  statement_result commit(const typed_statement<no_inputs, no_outputs>& commit);
  // Undoes the open work of the current session. When the rollback fails nothing more may run
  // on any session: the work may still be open, and the run's closing commit would keep it.
  statement_result roll_back();

  bool ended() const noexcept { return ended_; }
  bool rollback_failed() const noexcept { return rollback_failed_; }

 private:
  runtime& rt_;
  std::size_t session_ = 0;  // where the change went out
  bool changed_ = false;
  bool ended_ = false;
  bool rollback_failed_ = false;
};

}  // namespace eulcp
