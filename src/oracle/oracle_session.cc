#include "oracle/oracle_session.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "db/statement_catalogue.h"
#include "oracle/oci_calls.h"
#include "oracle/oracle_columns.h"
#include "oracle/oracle_handles.h"

namespace eulcp {
namespace {

// ORA-03113 end-of-file on the channel, ORA-03114 not connected, ORA-03135 connection lost.
bool connection_lost(std::int32_t code) {
  return code == -3113 || code == -3114 || code == -3135;
}

// Rows a query's execute and each round trip after it bring: a set's ids, a list or a
// workbook's shares come whole with the execute, or in few trips for the largest.
constexpr oci::ub4 rows_per_round_trip = 1000;

// Database character sets that hold every character: a name goes in as it is.
bool unicode_charset(std::string_view name) {
  return name == "AL32UTF8" || name == "UTF8";
}

class oracle_session final : public session {
 public:
  explicit oracle_session(std::shared_ptr<const oracle_client> client)
      : client_(std::move(client)),
        calls_(client_->calls()),
        env_(client_->environment()),
        error_(calls_, oci::htype_error),
        break_error_(calls_, oci::htype_error),
        server_(calls_, oci::htype_server),
        context_(calls_, oci::htype_svcctx),
        user_(calls_, oci::htype_session) {}
  ~oracle_session() override {
    prepared_.clear();  // released while the session they belong to stands
    log_off();
  }
  oracle_session(const oracle_session&) = delete;
  oracle_session& operator=(const oracle_session&) = delete;

  // The logon's warning, if it gave one, comes back with its success. The client's language
  // settings then stop deciding what `=` and ORDER BY match: NLS_COMP and NLS_SORT from the
  // client's environment could make a DELETE by name meet names that differ in letter case.
  // The database's character set is read once, for the names a copy writes.
  db_status log_on(const connect_parts& parts) {
    if (db_status s = calls_.allocate(env_, error_); s.failed()) return s;
    if (db_status s = attach(parts.identifier); s.failed()) return s;
    db_status logged_on = begin(parts);
    if (logged_on.failed()) return logged_on;
    if (db_status s = run_engine_text(statements::binary_comparison.sql()); s.failed()) return s;
    database_charset found;
    host_variable out{direction::out, host_type::varchar, decltype(found.name)::capacity,
                      &found.name};
    db_status s = select_into(shape_sql(statements::database_character_set.sql()), {&out, 1});
    if (s.failed()) return s;
    charset_ = std::string(found.name.view());
    return logged_on;
  }

  db_status select_into(const sql_shape& sql, std::span<const host_variable> vars) override {
    return select_one(sql, vars, true);
  }

  // By a unique key no second row can come: the check for one would be a round trip of its own
  // for a query with a LONG column, which the client does not prefetch.
  db_status select_by_key(const sql_shape& sql, std::span<const host_variable> vars) override {
    return select_one(sql, vars, false);
  }

  bool stores_every_name() const override { return unicode_charset(charset_); }

  // A Unicode database stores every name as it is. In any other, the name is sent and read
  // back as the database would store it.
  db_status check_storable(std::string_view name, std::string& lacking_charset) override {
    lacking_charset.clear();
    if (unicode_charset(charset_)) return db_ok();
    name_to_store in;
    stored_name back;
    if (!in.name.assign(name)) return value_too_long_status();
    host_variable vars[] = {
        {direction::in, host_type::varchar, decltype(in.name)::capacity, &in.name},
        {direction::out, host_type::varchar, decltype(back.name)::capacity, &back.name}};
    db_status s = select_into(shape_sql(statements::name_as_stored.sql()), vars);
    if (s.failed()) return s;
    if (back.name.view() != name) lacking_charset = charset_;
    return db_ok();
  }

  db_status select_rows(const sql_shape& sql, std::span<const host_variable> vars,
                        const row_visitor& each_row) override {
    oci_statement* stmt = nullptr;
    output_row row;
    if (db_status s = prepare_query(sql, vars, stmt, row); s.failed()) return s;

    // No iteration: the query runs, and every row comes from a fetch of its own into the same
    // defines, from the rows that the execute and each round trip bring (none of these queries
    // has a LONG column, which would turn the prefetch off).
    if (db_status s = calls_.set_prefetch_rows(*stmt, rows_per_round_trip, error_.get());
        s.failed())
      return s;
    if (oci_answer run = calls_.execute_or_no_data(context_, *stmt, 0, error_.get());
        run.no_data || run.status.failed())
      return run.status;
    for (;;) {
      oci_answer next = calls_.fetch(*stmt, error_.get());
      if (next.no_data) return db_ok();
      if (db_status status = row.status(std::move(next.status)); status.failed()) {
        row.discard();
        return status;
      }
      if (db_status s = row.store(); s.failed()) return s;
      if (!each_row()) return db_ok();
    }
  }

  db_status execute(const sql_shape& sql, std::span<const host_variable> vars) override {
    // A read-only transaction takes no change: it ends, with nothing in it to undo, and the
    // session's reads go on as they stand.
    if (reading_)
      if (db_status s = rollback(); s.failed()) return s;
    oci_statement* stmt = nullptr;
    if (db_status s = prepare_and_bind(sql, vars, stmt); s.failed()) return s;
    oci_answer run = calls_.execute_or_no_data(context_, *stmt, 1, error_.get());
    // A DELETE that meets no row is done, whichever way the client says so.
    if (run.no_data) return db_ok();
    // A document whose source refused a piece: the reason is the source's.
    if (run.status.failed() && sending_.stopped()) return document_stopped_status();
    db_status status = std::move(run.status);
    std::uint64_t rows = 0;
    if (!status.failed()) status = rows_changed(*stmt, rows);
    status.rows = rows;
    return status;
  }

  db_status commit() override {
    reading_ = false;
    db_status status = calls_.commit(context_, error_.get());
    // The connection broke while the commit was out: the server may have kept it or not.
    status.outcome_unknown = status.failed() && connection_lost(status.code);
    return status;
  }

  db_status rollback() override {
    reading_ = false;
    return calls_.rollback(context_, error_.get());
  }

  // One read-only transaction: every query in it sees the database as it was at its start, as a
  // consistent export does. A change on this session ends it (see execute). It holds nothing to
  // commit, so a rollback ends it.
  db_status begin_reading() override {
    if (reading_) return db_ok();
    db_status status = run_engine_text(statements::read_only_transaction.sql());
    reading_ = !status.failed();
    return status;
  }
  db_status end_reading() override { return reading_ ? rollback() : db_ok(); }

  // Once, from the interrupt's thread, with an error handle that no call of the session uses;
  // the broken call reports ORA-01013 into its own. The handle is made when first needed, so a
  // run never interrupted makes no handle it does not use.
  std::int64_t document_limit() override { return longest_document; }

  void interrupt() override {
    if (!begun_ || broken_.exchange(true)) return;
    if (!calls_.try_allocate(env_, break_error_)) return;
    calls_.break_call(context_, break_error_.get());
  }

 private:
  // The connection to the database, and the service context that the calls go through.
  db_status attach(std::string_view identifier) {
    if (db_status s = calls_.allocate(env_, server_); s.failed()) return s;
    if (db_status s = calls_.attach(server_, identifier, error_.get()); s.failed()) return s;
    attached_ = true;
    if (db_status s = calls_.allocate(env_, context_); s.failed()) return s;
    return calls_.set_handle_attribute(context_, oci::attr_server, server_, error_.get());
  }

  // With the user's name and password, or as the operating system account or wallet allows.
  db_status begin(const connect_parts& parts) {
    if (db_status s = calls_.allocate(env_, user_); s.failed()) return s;
    if (!parts.external) {
      if (db_status s =
              calls_.set_text_attribute(user_, oci::attr_username, parts.user, error_.get());
          s.failed())
        return s;
      // Without a password the server refuses the logon with its own message.
      if (!parts.password.empty()) {
        db_status s =
            calls_.set_text_attribute(user_, oci::attr_password, parts.password, error_.get());
        if (s.failed()) return s;
      }
    }
    if (db_status s = calls_.set_handle_attribute(context_, oci::attr_session, user_, error_.get());
        s.failed())
      return s;
    db_status s = calls_.begin_session(
        context_, user_, parts.external ? oci::cred_ext : oci::cred_rdbms, error_.get());
    begun_ = !s.failed();
    return s;
  }

  // A statement of the engine's own, without host variables.
  db_status run_engine_text(std::string_view text) {
    oci_statement* stmt = nullptr;
    if (db_status s = prepare_and_bind(shape_sql(text), {}, stmt); s.failed()) return s;
    return calls_.execute(context_, *stmt, 1, error_.get());
  }

  // A single-row SELECT: executing with one iteration fetches the first row; `probe` checks
  // that no second one follows.
  db_status select_one(const sql_shape& sql, std::span<const host_variable> vars, bool probe) {
    oci_statement* stmt = nullptr;
    output_row row;
    if (db_status s = prepare_query(sql, vars, stmt, row); s.failed()) return s;

    oci_answer first = calls_.execute_or_no_data(context_, *stmt, 1, error_.get());
    if (first.no_data) {
      row.discard();
      return no_row_status();
    }
    db_status status = row.status(std::move(first.status));
    if (!status.failed() && probe) status = second_row_status(*stmt, row);
    if (status.failed()) {
      row.discard();
      return status;
    }
    return row.store();
  }

  // Each text is prepared once per session and kept: a set runs the same statements once per
  // workbook, and the server parses each of them once.
  db_status prepared(std::string_view text, oci_statement*& stmt) {
    auto found = prepared_.find(text);
    if (found == prepared_.end()) {
      auto made = std::make_unique<oci_statement>(calls_, error_.get());
      if (db_status s = calls_.prepare(context_, text, *made, error_.get()); s.failed()) return s;
      found = prepared_.emplace(text, std::move(made)).first;
    }
    stmt = found->second.get();
    return db_ok();
  }

  // Each placeholder is bound by its name, once, with the host variable of its first place in
  // the original text: every occurrence of the name then takes that value, whatever a client's
  // rule for the positions of repeated names is. The binds are made anew every time, as a
  // document's block moves from one workbook to the next.
  db_status bind_inputs(const sql_shape& sql, std::span<const host_variable> vars,
                        oci_statement& stmt) {
    std::map<int, std::size_t> first_place;  // each name's host variable
    for (const placeholder& p : sql.inputs) {
      auto at = static_cast<std::size_t>(p.position);
      if (at >= vars.size()) return not_all_bound_status();
      auto [known, added] = first_place.emplace(p.number, at);
      // A name stands for one value wherever it is written.
      if (!added && vars[known->second].address != vars[at].address) return not_all_bound_status();
      if (!added) continue;
      input_bind plan;
      if (db_status s = plan_input(vars[at], plan, sending_, piece_); s.failed()) return s;
      std::string name = ":b" + std::to_string(p.number);
      if (db_status s = calls_.bind_by_name(stmt, first_place.size() - 1, name, plan, error_.get());
          s.failed())
        return s;
    }
    return db_ok();
  }

  db_status prepare_and_bind(const sql_shape& sql, std::span<const host_variable> vars,
                             oci_statement*& stmt) {
    if (db_status s = prepared(sql.text, stmt); s.failed()) return s;
    return bind_inputs(sql, vars, *stmt);
  }

  db_status prepare_query(const sql_shape& sql, std::span<const host_variable> vars,
                          oci_statement*& stmt, output_row& row) {
    if (db_status s = prepare_and_bind(sql, vars, stmt); s.failed()) return s;
    return define_outputs(sql, vars, *stmt, row);
  }

  // Whether the query that gave one row has another, fetched away from the caller's document
  // block, which keeps the row found.
  db_status second_row_status(oci_statement& stmt, const output_row& row) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (!row[c].in_pieces()) continue;
      if (db_status s =
              calls_.define_by_pos(stmt, c, probe_.data(), static_cast<oci::sb4>(probe_.size()),
                                   oci::sqlt_lvb, &probe_indicator_, &probe_code_, error_.get());
          s.failed())
        return s;
    }
    oci_answer second = calls_.fetch(stmt, error_.get());
    if (second.no_data) return db_ok();
    if (!second.status.failed()) return too_many_rows_status();
    return second.status.code == ora_truncated_code ? too_many_rows_status() : second.status;
  }

  // The 8-byte count where the client has it (12.1 on), else the 4-byte one, which every
  // client has and which holds every count a copy makes.
  db_status rows_changed(oci_statement& stmt, std::uint64_t& rows) {
    if (wide_row_count_) {
      if (std::optional<oci::ub8> n = calls_.wide_row_count(stmt, error_.get())) {
        rows = *n;
        return db_ok();
      }
      wide_row_count_ = false;
    }
    oci::ub4 n = 0;
    if (db_status s = calls_.row_count(stmt, n, error_.get()); s.failed()) return s;
    rows = n;
    return db_ok();
  }

  db_status define_outputs(const sql_shape& sql, std::span<const host_variable> vars,
                           oci_statement& stmt, output_row& row) {
    for (std::size_t c = 0; c < sql.outputs.size(); ++c) {
      auto at = static_cast<std::size_t>(sql.outputs[c]);
      if (at >= vars.size()) return not_all_bound_status();
      if (vars[at].type == host_type::charz) return charz_output_status();
      output_column& column = row.add(vars[at], piece_);
      db_status s =
          column.in_pieces()
              ? calls_.define_in_pieces(stmt, c, &column.pieces(), &pieces_out::next, error_.get())
              : calls_.define_by_pos(stmt, c, column.buffer(), column.size(), column.type(),
                                     column.indicator(), column.return_code(), error_.get());
      if (s.failed()) return s;
    }
    return db_ok();
  }

  void log_off() {
    if (begun_) {
      // Ending a session commits what is open in it. A session whose rollback failed is not
      // ended but cut off with its connection, and the server undoes its work.
      if (!rollback().failed()) calls_.end_session(context_, user_, error_.get());
    }
    if (attached_) calls_.detach(server_, error_.get());
  }

  // Held first and let go last: the environment that every handle below is made in.
  std::shared_ptr<const oracle_client> client_;
  const oci_calls& calls_;
  oci::handle* env_ = nullptr;
  // Freed in the reverse order: the session, the service context, the server, the error handle.
  oci_handle error_;
  oci_handle break_error_;  // the interrupt's own
  oci_handle server_;
  oci_handle context_;
  oci_handle user_;
  bool attached_ = false;
  bool begun_ = false;
  std::atomic<bool> broken_{false};
  bool reading_ = false;        // a read-only transaction is open
  bool wide_row_count_ = true;  // until the client refuses the 8-byte count
  // Where a second row's document goes when a query must have only one.
  std::array<unsigned char, 8> probe_{};
  oci::sb2 probe_indicator_ = 0;
  oci::ub2 probe_code_ = 0;
  std::map<std::string, std::unique_ptr<oci_statement>, std::less<>> prepared_;
  std::string charset_;  // the database's, read at the logon
  // One piece buffer for every document of the session, grown once and kept, and the pieces of
  // the document an insert sends.
  std::vector<unsigned char> piece_;
  pieces_in sending_;
};

}  // namespace

std::unique_ptr<session> open_oracle_session(std::shared_ptr<const oracle_client> client,
                                             const connect_parts& parts, db_status& status) {
  auto opened = std::make_unique<oracle_session>(std::move(client));
  status = opened->log_on(parts);
  if (status.failed()) return nullptr;
  return opened;
}

}  // namespace eulcp
