#include "oracle/oci_calls.h"

#include "oracle/oracle_columns.h"
#include "oracle/oracle_errors.h"
#include "oracle/oracle_handles.h"
#include "oracle/oracle_messages.h"

namespace eulcp {
namespace {

const oci::oratext* oci_text(std::string_view text) {
  return reinterpret_cast<const oci::oratext*>(text.data());
}

oci::ub4 size_of(std::string_view text) {
  return static_cast<oci::ub4>(text.size());
}

}  // namespace

db_status oci_calls::check(oci::sword rc, oci::handle* error) const {
  if (rc == oci::success) return db_ok();
  if (rc == oci::success_with_info) return {0, oci_warning(api_.error_get, error)};
  return oci_failure(api_.error_get, error, oci::htype_error, rc);
}

oci_answer oci_calls::check_or_no_data(oci::sword rc, oci::handle* error) const {
  if (rc == oci::no_data) return {db_ok(), true};
  return {check(rc, error)};
}

// Names travel as UTF-8 whatever NLS_LANG says: the program's texts are UTF-8 on every platform.
// Threaded, because an interrupt breaks a call from a thread other than the one that waits in it.
db_status oci_calls::create_environment(oci_handle& env) const {
  oci::sword rc =
      api_.env_nls_create(env.out(), oci::threaded_mode, nullptr, nullptr, nullptr, nullptr, 0,
                          nullptr, oci::charset_al32utf8, oci::charset_al32utf8);
  if (oci_succeeded(rc)) return db_ok();
  db_status status = env.get() != nullptr
                         ? oci_failure(api_.error_get, env.get(), oci::htype_env, rc)
                         : db_status{oracle_text::no_client_code, {}};
  if (status.code == oracle_text::client_call_code || status.message.empty())
    status = {oracle_text::no_client_code, oracle_text::no_environment()};
  return status;
}

oci::sword oci_calls::handle_alloc(oci::handle* env, oci_handle& into) const noexcept {
  return api_.handle_alloc(env, into.out(), into.type(), 0, nullptr);
}

// A handle that cannot be made is told by the environment's error record.
db_status oci_calls::allocate(oci::handle* env, oci_handle& into) const {
  oci::sword rc = handle_alloc(env, into);
  return oci_succeeded(rc) ? db_ok() : oci_failure(api_.error_get, env, oci::htype_env, rc);
}

bool oci_calls::try_allocate(oci::handle* env, oci_handle& into) const noexcept {
  return oci_succeeded(handle_alloc(env, into));
}

void oci_calls::free_handle(oci::handle* handle, oci::ub4 type) const noexcept {
  api_.handle_free(handle, type);
}

db_status oci_calls::attr_set(oci::handle* target, oci::ub4 type, oci::ub4 attribute, void* value,
                              oci::ub4 size, oci::handle* error) const {
  return check(api_.attr_set(target, type, value, size, attribute, error), error);
}

db_status oci_calls::set_handle_attribute(const oci_handle& target, oci::ub4 attribute,
                                          const oci_handle& value, oci::handle* error) const {
  return attr_set(target.get(), target.type(), attribute, value.get(), 0, error);
}

db_status oci_calls::set_text_attribute(const oci_handle& target, oci::ub4 attribute,
                                        std::string_view text, oci::handle* error) const {
  return attr_set(target.get(), target.type(), attribute, const_cast<char*>(text.data()),
                  size_of(text), error);
}

db_status oci_calls::set_prefetch_rows(const oci_statement& stmt, oci::ub4 rows,
                                       oci::handle* error) const {
  return attr_set(stmt.get(), oci::htype_stmt, oci::attr_prefetch_rows, &rows, sizeof rows, error);
}

oci::sword oci_calls::attr_get(const oci_statement& stmt, void* value, oci::ub4 size,
                               oci::ub4 attribute, oci::handle* error) const noexcept {
  return api_.attr_get(stmt.get(), oci::htype_stmt, value, &size, attribute, error);
}

db_status oci_calls::row_count(const oci_statement& stmt, oci::ub4& rows,
                               oci::handle* error) const {
  return check(attr_get(stmt, &rows, sizeof rows, oci::attr_row_count, error), error);
}

std::optional<oci::ub8> oci_calls::wide_row_count(const oci_statement& stmt,
                                                  oci::handle* error) const noexcept {
  oci::ub8 rows = 0;
  if (!oci_succeeded(attr_get(stmt, &rows, sizeof rows, oci::attr_ub8_row_count, error)))
    return std::nullopt;
  return rows;
}

// An empty identifier is the default database.
db_status oci_calls::attach(const oci_handle& server, std::string_view identifier,
                            oci::handle* error) const {
  return check(
      api_.server_attach(server.get(), error, identifier.empty() ? nullptr : oci_text(identifier),
                         static_cast<oci::sb4>(identifier.size()), oci::default_mode),
      error);
}

void oci_calls::detach(const oci_handle& server, oci::handle* error) const noexcept {
  api_.server_detach(server.get(), error, oci::default_mode);
}

db_status oci_calls::begin_session(const oci_handle& context, const oci_handle& user,
                                   oci::ub4 credentials, oci::handle* error) const {
  return check(api_.session_begin(context.get(), error, user.get(), credentials, oci::default_mode),
               error);
}

void oci_calls::end_session(const oci_handle& context, const oci_handle& user,
                            oci::handle* error) const noexcept {
  api_.session_end(context.get(), error, user.get(), oci::default_mode);
}

db_status oci_calls::prepare(const oci_handle& context, std::string_view text, oci_statement& stmt,
                             oci::handle* error) const {
  oci::sword rc = api_.stmt_prepare2(context.get(), stmt.out(), error, oci_text(text),
                                     size_of(text), nullptr, 0, oci::ntv_syntax, oci::default_mode);
  if (!oci_succeeded(rc)) stmt.forget();  // a failed prepare leaves nothing to release
  return check(rc, error);
}

void oci_calls::release(oci::handle* stmt, oci::handle* error) const noexcept {
  api_.stmt_release(stmt, error, nullptr, 0, oci::default_mode);
}

// A value in pieces has no storage of its own: the callback hands each piece over.
db_status oci_calls::bind_by_name(oci_statement& stmt, std::size_t k, std::string_view name,
                                  const input_bind& value, oci::handle* error) const {
  const bool in_pieces = value.pieces != nullptr;
  oci::handle*& bind = stmt.bind_at(k);
  if (db_status s =
          check(api_.bind_by_name(stmt.get(), &bind, error, oci_text(name),
                                  static_cast<oci::sb4>(name.size()), value.value, value.size,
                                  value.type, nullptr, nullptr, nullptr, 0, nullptr,
                                  in_pieces ? oci::data_at_exec : oci::default_mode),
                error);
      s.failed() || !in_pieces)
    return s;
  return check(api_.bind_dynamic(bind, error, value.pieces, value.next_piece, value.pieces,
                                 value.refuse_out),
               error);
}

// No length array: a LONG VARRAW's length is read from its prefix, which a ub2 could not hold.
db_status oci_calls::define_by_pos(oci_statement& stmt, std::size_t column, void* value,
                                   oci::sb4 size, oci::ub2 type, oci::sb2* indicator,
                                   oci::ub2* return_code, oci::handle* error) const {
  return check(api_.define_by_pos(stmt.get(), &stmt.define_at(column), error,
                                  static_cast<oci::ub4>(column + 1), value, size, type, indicator,
                                  nullptr, return_code, oci::default_mode),
               error);
}

db_status oci_calls::define_in_pieces(oci_statement& stmt, std::size_t column, void* context,
                                      oci::define_callback callback, oci::handle* error) const {
  oci::handle*& define = stmt.define_at(column);
  if (db_status s =
          check(api_.define_by_pos(stmt.get(), &define, error, static_cast<oci::ub4>(column + 1),
                                   nullptr, oci::most_value_size, oci::sqlt_lbi, nullptr, nullptr,
                                   nullptr, oci::dynamic_fetch),
                error);
      s.failed())
    return s;
  return check(api_.define_dynamic(define, error, context, callback), error);
}

oci::sword oci_calls::stmt_execute(const oci_handle& context, const oci_statement& stmt,
                                   oci::ub4 iters, oci::handle* error) const {
  return api_.stmt_execute(context.get(), stmt.get(), error, iters, 0, nullptr, nullptr,
                           oci::default_mode);
}

db_status oci_calls::execute(const oci_handle& context, const oci_statement& stmt, oci::ub4 iters,
                             oci::handle* error) const {
  return check(stmt_execute(context, stmt, iters, error), error);
}

oci_answer oci_calls::execute_or_no_data(const oci_handle& context, const oci_statement& stmt,
                                         oci::ub4 iters, oci::handle* error) const {
  return check_or_no_data(stmt_execute(context, stmt, iters, error), error);
}

oci_answer oci_calls::fetch(const oci_statement& stmt, oci::handle* error) const {
  return check_or_no_data(
      api_.stmt_fetch2(stmt.get(), error, 1, oci::fetch_next, 0, oci::default_mode), error);
}

db_status oci_calls::commit(const oci_handle& context, oci::handle* error) const {
  return check(api_.trans_commit(context.get(), error, oci::default_mode), error);
}

db_status oci_calls::rollback(const oci_handle& context, oci::handle* error) const {
  return check(api_.trans_rollback(context.get(), error, oci::default_mode), error);
}

void oci_calls::break_call(const oci_handle& context, oci::handle* error) const noexcept {
  api_.break_call(context.get(), error);
}

}  // namespace eulcp
