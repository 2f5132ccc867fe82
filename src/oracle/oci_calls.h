// Every OCI call of the engine, each made in one place: a wrapper makes the call, checks what it
// returned and turns a failure into the engine's answer with the client's own error text. The
// few calls whose failure nobody can act on (teardown, the break) answer nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "db/session.h"
#include "oracle/oci_api.h"

namespace eulcp {

class oci_handle;
class oci_statement;
struct input_bind;

// A call that may answer "no data" (OCI_NO_DATA): a query without a row, or without a further
// one, and a DELETE that met no row. That answer is no failure.
struct oci_answer {
  db_status status;
  bool no_data = false;
};

class oci_calls {
 public:
  // `api` must outlive the calls.
  explicit oci_calls(const oci::functions& api) : api_(api) {}
  oci_calls(const oci_calls&) = delete;
  oci_calls& operator=(const oci_calls&) = delete;

  // Environments and handles.
  db_status create_environment(oci_handle& env) const;
  db_status allocate(oci::handle* env, oci_handle& into) const;
  // For the interrupt's thread, which has nobody to tell why: the record is not read.
  bool try_allocate(oci::handle* env, oci_handle& into) const noexcept;
  void free_handle(oci::handle* handle, oci::ub4 type) const noexcept;

  // Attributes.
  // A handle attribute: the service context's server or session.
  db_status set_handle_attribute(const oci_handle& target, oci::ub4 attribute,
                                 const oci_handle& value, oci::handle* error) const;
  // A text attribute: the client is given the text's own bytes, which must stay as they are
  // until the call that uses them (the logon) is done.
  db_status set_text_attribute(const oci_handle& target, oci::ub4 attribute, std::string_view text,
                               oci::handle* error) const;
  db_status set_prefetch_rows(const oci_statement& stmt, oci::ub4 rows, oci::handle* error) const;
  db_status row_count(const oci_statement& stmt, oci::ub4& rows, oci::handle* error) const;
  // The 8-byte count, which clients before 12.1 do not have: empty then, and their error record
  // is not read.
  std::optional<oci::ub8> wide_row_count(const oci_statement& stmt,
                                         oci::handle* error) const noexcept;

  // The connection and the logon.
  db_status attach(const oci_handle& server, std::string_view identifier, oci::handle* error) const;
  void detach(const oci_handle& server, oci::handle* error) const noexcept;
  db_status begin_session(const oci_handle& context, const oci_handle& user, oci::ub4 credentials,
                          oci::handle* error) const;
  void end_session(const oci_handle& context, const oci_handle& user,
                   oci::handle* error) const noexcept;

  // Statements. A failed prepare leaves `stmt` without a handle.
  db_status prepare(const oci_handle& context, std::string_view text, oci_statement& stmt,
                    oci::handle* error) const;
  void release(oci::handle* stmt, oci::handle* error) const noexcept;
  // Into the statement's `k`th bind handle (from 0), which a later bind reuses.
  db_status bind_by_name(oci_statement& stmt, std::size_t k, std::string_view name,
                         const input_bind& value, oci::handle* error) const;
  // The output column `column` (from 0), into its define handle.
  db_status define_by_pos(oci_statement& stmt, std::size_t column, void* value, oci::sb4 size,
                          oci::ub2 type, oci::sb2* indicator, oci::ub2* return_code,
                          oci::handle* error) const;
  // The same for a LONG RAW that `callback` places piece by piece, given `context`.
  db_status define_in_pieces(oci_statement& stmt, std::size_t column, void* context,
                             oci::define_callback callback, oci::handle* error) const;
  // "No data" is a failure here: for a statement that always answers.
  db_status execute(const oci_handle& context, const oci_statement& stmt, oci::ub4 iters,
                    oci::handle* error) const;
  oci_answer execute_or_no_data(const oci_handle& context, const oci_statement& stmt,
                                oci::ub4 iters, oci::handle* error) const;
  // The next row, one at a time.
  oci_answer fetch(const oci_statement& stmt, oci::handle* error) const;

  // Transactions.
  db_status commit(const oci_handle& context, oci::handle* error) const;
  db_status rollback(const oci_handle& context, oci::handle* error) const;

  // From another thread: the call in progress fails with ORA-01013, which it reports itself.
  void break_call(const oci_handle& context, oci::handle* error) const noexcept;

 private:
  // Success and success with information are done, the information's record read into the
  // answer's message (its code stays 0); anything else is the failure the first error record of
  // `error` tells.
  db_status check(oci::sword rc, oci::handle* error) const;
  oci_answer check_or_no_data(oci::sword rc, oci::handle* error) const;
  oci::sword handle_alloc(oci::handle* env, oci_handle& into) const noexcept;
  db_status attr_set(oci::handle* target, oci::ub4 type, oci::ub4 attribute, void* value,
                     oci::ub4 size, oci::handle* error) const;
  oci::sword attr_get(const oci_statement& stmt, void* value, oci::ub4 size, oci::ub4 attribute,
                      oci::handle* error) const noexcept;
  oci::sword stmt_execute(const oci_handle& context, const oci_statement& stmt, oci::ub4 iters,
                          oci::handle* error) const;

  const oci::functions& api_;
};

}  // namespace eulcp
