#include "db/transaction_guard.h"

namespace eulcp {

transaction_guard::~transaction_guard() {
  if (!changed_ || ended_) return;
  try {
    if (rt_.use_session(session_)) roll_back();
  } catch (...) {
    // The session's own end rolls back what is still open.
  }
}

void transaction_guard::changing() noexcept {
  if (changed_) return;
  changed_ = true;
  session_ = rt_.current_session();
}

statement_result transaction_guard::commit(const typed_statement<no_inputs, no_outputs>& commit) {
  statement_result result = run(rt_, commit);
  // A commit whose outcome is unknown left nothing that a rollback could undo.
  if (!result.failed() || result.status.outcome_unknown) ended_ = true;
  return result;
}

statement_result transaction_guard::roll_back() {
  statement_result result = run(rt_, statements::rollback_work);
  ended_ = true;
  if (result.failed()) rollback_failed_ = true;
  return result;
}

}  // namespace eulcp
