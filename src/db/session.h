// What the program needs of a database session; one implementation per engine.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "db/host_types.h"
#include "db/sql_shape.h"
#include "db/statement.h"

namespace eulcp {

// One host variable as it stands while its statement runs.
struct host_variable {
  direction dir;
  host_type type;
  // VARCHAR: characters; 0 for the others.
  std::int32_t capacity;
  // INTEGER: std::int64_t*; VARCHAR: the 2-byte length then the characters; LONG VARRAW: the
  // document_input of an input, the document_output of an output; CHARZ: the NUL-terminated text
  // itself.
  void* address;
};

// What the client's communications area says of a SELECT that found no row.
inline constexpr std::int32_t sqlcode_no_row = 1403;

// An engine's answer: 0 done, sqlcode_no_row for a SELECT without a row, negative for a failure.
struct db_status {
  std::int32_t code = 0;
  std::string message;
  // Rows an INSERT, UPDATE or DELETE changed.
  std::uint64_t rows = 0;
  // A COMMIT that failed once the engine could no longer tell whether it held: the work may be
  // kept, and no rollback can undo it.
  bool outcome_unknown = false;

  bool failed() const { return code < 0; }
};

inline db_status db_ok() {
  return {};
}

// Oracle's own texts for the cases the program tells apart.
inline constexpr std::string_view ora_too_many_rows =
    "ORA-01422: exact fetch returns more than requested number of rows";
inline constexpr std::int32_t ora_too_many_rows_code = -1422;
inline constexpr std::string_view ora_truncated = "ORA-01406: fetched column value was truncated";
inline constexpr std::int32_t ora_truncated_code = -1406;
inline constexpr std::string_view ora_no_sequence = "ORA-02289: sequence does not exist";
inline constexpr std::int32_t ora_no_sequence_code = -2289;
inline constexpr std::string_view ora_not_logged_on = "ORA-01012: not logged on";
inline constexpr std::int32_t ora_not_logged_on_code = -1012;
inline constexpr std::string_view ora_cancelled =
    "ORA-01013: user requested cancel of current operation";
inline constexpr std::int32_t ora_cancelled_code = -1013;

inline db_status no_row_status() {
  return {sqlcode_no_row, "ORA-01403: no data found"};
}
inline db_status too_many_rows_status() {
  return {ora_too_many_rows_code, std::string(ora_too_many_rows)};
}
inline db_status truncated_status() {
  return {ora_truncated_code, std::string(ora_truncated)};
}
inline db_status no_sequence_status() {
  return {ora_no_sequence_code, std::string(ora_no_sequence)};
}
// Faults of the program's own making: a statement whose host variables do not fit it.
inline db_status not_all_bound_status() {
  return {-1008, "ORA-01008: not all variables bound"};
}
inline db_status charz_output_status() {
  return {-1008, "ORA-01008: CHARZ is an input type"};
}
inline db_status value_too_long_status() {
  return {-1460, "ORA-01460: value longer than its host variable"};
}
// A document's own source or destination stopped the statement; the reason is theirs to tell.
inline constexpr std::int32_t document_stopped_code = -20100;
inline db_status document_stopped_status() {
  return {document_stopped_code, "the document's source or destination stopped"};
}
inline db_status not_logged_on_status() {
  return {ora_not_logged_on_code, std::string(ora_not_logged_on)};
}

// Called after each row of a query has been written into its host variables; false stops the
// query there.
using row_visitor = std::function<bool()>;

// A session is open from its engine's connect until it is destroyed; destroying it rolls back
// whatever is still open and logs off. No member throws.
class session {
 public:
  virtual ~session() = default;

  // A single-row SELECT: the outputs are written only when exactly one row was found and every
  // value fits its variable.
  virtual db_status select_into(const sql_shape& sql, std::span<const host_variable> vars) = 0;
  // select_into by a unique key: an engine may spare the check for a second row.
  virtual db_status select_by_key(const sql_shape& sql, std::span<const host_variable> vars) {
    return select_into(sql, vars);
  }
  // Whether the database stores `name` as it is: `lacking_charset` is left empty when it does,
  // and else names the database's character set, which lacks a character of the name (two such
  // names could be stored alike). An engine whose texts are Unicode stores every name.
  virtual db_status check_storable(std::string_view name, std::string& lacking_charset) {
    (void)name;
    lacking_charset.clear();
    return db_ok();
  }
  // Whether every name is stored as it is, so that no name need be checked.
  virtual bool stores_every_name() const { return true; }
  // A query of any number of rows, fetched one at a time: each row is written into the outputs,
  // as select_into writes its one row, and handed to `each_row` before the next is fetched, so
  // nothing of the rows is kept. A row whose value does not fit fails the query there; rows
  // handed over before it stay handed over.
  virtual db_status select_rows(const sql_shape& sql, std::span<const host_variable> vars,
                                const row_visitor& each_row) = 0;
  // INSERT, UPDATE or DELETE; the change stays open until commit or rollback.
  virtual db_status execute(const sql_shape& sql, std::span<const host_variable> vars) = 0;
  // An engine that ends a transaction by itself on a failure (rolls it back) fails every statement
  // after it, the commit too, until the rollback ends what is left of it.
  virtual db_status commit() = 0;
  virtual db_status rollback() = 0;
  // Reads that belong together (a set's workbooks) see one state of the database and cost one
  // lock where the engine takes one per statement. Begun outside a transaction; changes made in
  // the same session meanwhile turn it into theirs, which their commit or rollback ends.
  virtual db_status begin_reading() = 0;
  virtual db_status end_reading() = 0;
  // The longest document the engine holds.
  virtual std::int64_t document_limit() = 0;
  // Breaks the call in progress, which then fails; without one, it does nothing lasting. Called
  // from another thread, at any time while the session is open.
  virtual void interrupt() = 0;
};

}  // namespace eulcp
