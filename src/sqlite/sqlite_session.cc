#include "sqlite/sqlite_session.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "db/interruption.h"
#include "db/sql_text.h"
#include "db/waits.h"
#include "sqlite/journal_guard.h"
#include "sqlite/sqlite_blobs.h"
#include "sqlite/sqlite_dialect.h"

namespace eulcp {
namespace {

struct database_closer {
  void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
struct statement_finalizer {
  void operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }
};
using database_handle = std::unique_ptr<sqlite3, database_closer>;
using statement_handle = std::unique_ptr<sqlite3_stmt, statement_finalizer>;

// A statement prepared once per session, with what its dialect said of it.
struct prepared_statement {
  statement_handle stmt;
  sqlite_text dialect;
  bool in_use = false;
};

// One run of a prepared statement. When it goes the statement is reset, so that it holds no lock
// and no read transaction between runs, and its bindings are cleared.
class statement_lease {
 public:
  statement_lease() = default;
  explicit statement_lease(prepared_statement* p) : prepared_(p) { p->in_use = true; }
  // A statement of this run alone, finalized when the lease goes.
  explicit statement_lease(std::unique_ptr<prepared_statement> p)
      : prepared_(p.get()), owned_(std::move(p)) {}
  ~statement_lease() { release(); }
  statement_lease(const statement_lease&) = delete;
  statement_lease& operator=(const statement_lease&) = delete;
  statement_lease& operator=(statement_lease&& other) noexcept {
    if (this != &other) {
      release();
      prepared_ = std::exchange(other.prepared_, nullptr);
      owned_ = std::move(other.owned_);
    }
    return *this;
  }

  sqlite3_stmt* get() const { return prepared_->stmt.get(); }
  const sqlite_text& dialect() const { return prepared_->dialect; }

 private:
  void release() noexcept {
    if (prepared_ == nullptr) return;
    sqlite3_reset(prepared_->stmt.get());
    sqlite3_clear_bindings(prepared_->stmt.get());
    prepared_->in_use = false;
    prepared_ = nullptr;
    owned_.reset();
  }

  prepared_statement* prepared_ = nullptr;
  std::unique_ptr<prepared_statement> owned_;
};

// Waits for a database that another program has locked, in short sleeps, so that an interrupt
// ends the wait at once: the wait that sqlite3_busy_timeout sleeps no interrupt can cut short.
class lock_wait {
 public:
  static int retry(void* self, int tries_before) {
    return static_cast<lock_wait*>(self)->retry(tries_before) ? 1 : 0;
  }

 private:
  bool retry(int tries_before) {
    auto now = std::chrono::steady_clock::now();
    if (tries_before == 0) began_ = now;
    const std::chrono::milliseconds busy_wait = run_waits().lock;
    if (interruption::pending() || now - began_ >= busy_wait) return false;
    // Short at first, as a lock is mostly held briefly, and never long enough to be noticed.
    constexpr std::chrono::milliseconds steps[] = {
        std::chrono::milliseconds(1), std::chrono::milliseconds(2), std::chrono::milliseconds(5),
        std::chrono::milliseconds(10), std::chrono::milliseconds(20)};
    constexpr int last = static_cast<int>(std::size(steps)) - 1;
    auto step = steps[tries_before < last ? tries_before : last];
    auto left = busy_wait - (now - began_);
    std::this_thread::sleep_for(step < left ? step : left);
    return true;
  }

  std::chrono::steady_clock::time_point began_;
};
constexpr std::int32_t sqlite_error_code =
    -20000;  // below every ORA- number the program tells apart

db_status failure(std::string message) {
  return {sqlite_error_code, std::move(message)};
}

// Where the FROM of the outermost SELECT begins, outside literals and parentheses.
std::size_t top_level_from(std::string_view sql) {
  int depth = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    if (c == '\'') {
      i = literal_end(sql, i) - 1;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0 && word_at(sql, i, "from")) {
      return i;
    }
  }
  return std::string_view::npos;
}

// "select COLUMN ,COLUMN " and nothing else: no DISTINCT, no expression that could change the
// rows.
bool bare_column_list(std::string_view head, const std::vector<std::string_view>& columns) {
  auto trim = [](std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
  };
  head = trim(head);
  if (!word_at(head, 0, "select")) return false;
  std::string_view rest = head.substr(6);
  for (std::size_t k = 0; k < columns.size(); ++k) {
    std::size_t comma = k + 1 < columns.size() ? rest.find(',') : rest.size();
    if (comma == std::string_view::npos ||
        !equal_ignoring_case(trim(rest.substr(0, comma)), columns[k]))
      return false;
    rest = rest.substr(comma == rest.size() ? comma : comma + 1);
  }
  return true;
}

// One fetched value, held until the whole row is known to fit.
struct pending_output {
  const host_variable* var = nullptr;
  std::int64_t integer = 0;
  std::string text;  // VARCHAR, and a LONG VARRAW that the general path fetched
  bool null = false;
};

class sqlite_session final : public session {
 public:
  sqlite_session(std::unique_ptr<lock_wait> waiting, database_handle db)
      : waiting_(std::move(waiting)), db_(std::move(db)) {}
  ~sqlite_session() override { rollback(); }

  db_status select_into(const sql_shape& sql, std::span<const host_variable> vars) override {
    if (transaction_lost()) return lost_status();
    statement_lease stmt;
    if (db_status s = prepare_and_bind(sql, vars, stmt); s.failed()) return s;
    if (std::optional<db_status> s = read_document_in_place(sql, vars, stmt.get())) return *s;
    int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) return no_row_status();
    if (rc != SQLITE_ROW) return error();

    std::vector<pending_output> row(sql.outputs.size());
    if (db_status s = fetch_row(stmt.get(), sql, vars, row); s.failed()) return s;
    rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) return too_many_rows_status();
    if (rc != SQLITE_DONE) return error();
    return store_row(row);
  }

  db_status select_rows(const sql_shape& sql, std::span<const host_variable> vars,
                        const row_visitor& each_row) override {
    if (transaction_lost()) return lost_status();
    statement_lease stmt;
    if (db_status s = prepare_and_bind(sql, vars, stmt); s.failed()) return s;
    // One row's values at a time, the same storage reused for every row.
    std::vector<pending_output> row(sql.outputs.size());
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      if (db_status s = fetch_row(stmt.get(), sql, vars, row); s.failed()) return s;
      if (db_status s = store_row(row); s.failed()) return s;
      if (!each_row()) return db_ok();
    }
    return rc == SQLITE_DONE ? db_ok() : error();
  }

  db_status execute(const sql_shape& sql, std::span<const host_variable> vars) override {
    if (transaction_lost()) return lost_status();
    if (sqlite3_get_autocommit(db_.get()) != 0) {
      // A change opens a transaction that only commit or rollback ends, as in Oracle.
      if (db_status s = run_plain("BEGIN IMMEDIATE"); s.failed()) return s;
      open_ = true;
    }
    wrote_ = true;
    statement_lease stmt;
    document_going_in_ = nullptr;
    if (db_status s = prepare_and_bind(sql, vars, stmt); s.failed()) return s;
    // Binding asks questions of its own; a change must never run outside the work's transaction.
    if (transaction_lost()) return lost_status();
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) return error();
    // What a trigger's RAISE(IGNORE) dropped is not counted.
    db_status done;
    done.rows = static_cast<std::uint64_t>(sqlite3_changes64(db_.get()));
    if (document_going_in_ != nullptr && done.rows == 1)
      if (db_status s = write_document(); s.failed()) return s;
    return done;
  }

  // A COMMIT that fails with its transaction gone (an I/O error once the journal was removed, a
  // full disk while it was written) may have held or not: SQLite does not say which.
  db_status commit() override {
    close_blobs();
    if (transaction_lost()) return lost_status();
    if (sqlite3_get_autocommit(db_.get()) != 0) return db_ok();
    db_status s = run_plain("COMMIT");
    if (sqlite3_get_autocommit(db_.get()) != 0) {
      s.outcome_unknown = s.failed();
      ended();
    }
    return s;
  }

  db_status rollback() override {
    close_blobs();
    if (sqlite3_get_autocommit(db_.get()) != 0) {
      ended();  // what SQLite rolled back by itself is undone already
      return db_ok();
    }
    db_status s = run_plain("ROLLBACK");
    if (sqlite3_get_autocommit(db_.get()) != 0) ended();
    return s;
  }

  std::int64_t document_limit() override {
    return sqlite3_limit(db_.get(), SQLITE_LIMIT_LENGTH, -1);
  }

  // A statement outside a transaction takes the file's lock, checks for a journal left behind and
  // reads the header again; one read transaction does that once for all its statements, and they
  // all see one state of the file. Inside a transaction there is nothing to do.
  db_status begin_reading() override {
    if (sqlite3_get_autocommit(db_.get()) == 0) return db_ok();
    db_status s = run_plain("BEGIN");
    reading_ = !s.failed();
    open_ = reading_;
    return s;
  }

  // A transaction that has written since (the session is a set's target too) is not the
  // reading's to end any more: its commit or rollback ends it.
  db_status end_reading() override {
    if (!reading_) return db_ok();
    close_blobs();
    reading_ = false;
    if (wrote_) return db_ok();
    // Lost, it failed the reads that came after.
    if (sqlite3_txn_state(db_.get(), nullptr) != SQLITE_TXN_READ) {
      ended();
      return db_ok();
    }
    db_status s = run_plain("COMMIT");
    if (sqlite3_get_autocommit(db_.get()) != 0) ended();
    return s;
  }

  void interrupt() override { sqlite3_interrupt(db_.get()); }

 private:
  // After any failure: SQLite rolls the open transaction back by itself on some (memory, a full
  // disk, I/O), and the work done in it is gone.
  db_status error() {
    db_status s = failure(sqlite3_errmsg(db_.get()));
    if (transaction_lost() && lost_reason_.empty()) lost_reason_ = s.message;
    return s;
  }

  // Whether the transaction this session opened was ended by SQLite rather than by the caller:
  // then every statement fails until the caller's rollback, so that none runs outside it and none
  // of its failures passes for an empty or a missing row.
  bool transaction_lost() {
    if (open_ && !lost_ && sqlite3_get_autocommit(db_.get()) != 0) lost_ = true;
    return lost_;
  }

  db_status lost_status() const {
    return failure("the transaction was rolled back by SQLite" +
                   (lost_reason_.empty() ? std::string() : " after: " + lost_reason_));
  }

  void ended() {
    open_ = wrote_ = lost_ = false;
    lost_reason_.clear();
  }

  db_status run_plain(const char* sql) {
    return sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK ? db_ok() : error();
  }

  // Each text is prepared once per session: a set runs the same statements for every workbook.
  // A statement already running (a query whose rows are being handed over) gets a fresh one.
  db_status lease(const std::string& text, bool rewrite, statement_lease& stmt) {
    auto found = prepared_.find(text);
    if (found != prepared_.end() && !found->second->in_use) {
      stmt = statement_lease(found->second.get());
      return db_ok();
    }
    auto made = std::make_unique<prepared_statement>();
    made->dialect = rewrite ? to_sqlite_dialect(text) : sqlite_text{text, {}, {}};
    const std::string& sql = made->dialect.text;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) !=
        SQLITE_OK)
      return error();
    made->stmt.reset(raw);
    if (found != prepared_.end()) {
      stmt = statement_lease(std::move(made));
    } else {
      stmt = statement_lease(prepared_.emplace(text, std::move(made)).first->second.get());
    }
    return db_ok();
  }

  db_status prepare_and_bind(const sql_shape& sql, std::span<const host_variable> vars,
                             statement_lease& stmt) {
    if (db_status s = lease(sql.text, true, stmt); s.failed()) return s;
    const sqlite_text& dialect = stmt.dialect();
    sqlite3_stmt* raw = stmt.get();
    int count = sqlite3_bind_parameter_count(raw);
    for (int index = 1; index <= count; ++index) {
      std::string_view name = sqlite3_bind_parameter_name(raw, index);
      db_status s;
      if (name.starts_with(sequence_parameter)) {
        std::size_t k = std::stoul(std::string(name.substr(sequence_parameter.size())));
        std::int64_t value = 0;
        std::int64_t rows = 1;
        if (!dialect.level_limit.empty()) {
          const host_variable* limit = input_named(dialect.level_limit, sql, vars);
          if (limit == nullptr || limit->type != host_type::integer) return not_all_bound_status();
          std::memcpy(&rows, limit->address, sizeof rows);
          if (rows < 1) rows = 1;  // as Oracle's CONNECT BY LEVEL gives one row at the least
        }
        s = next_sequence_value(dialect.sequences[k - 1], rows, value);
        if (!s.failed()) sqlite3_bind_int64(raw, index, value);
      } else {
        s = bind_placeholder(raw, index, name, sql, vars);
      }
      if (s.failed()) return s;
    }
    return db_ok();
  }

  // Stepping a statement that selects a document makes SQLite copy the whole value into its own
  // memory before the program copies it again. A document that is the last of bare columns of one
  // table is read instead through the incremental blob interface, straight into the block, at the
  // row that the same FROM and WHERE find; the other columns come with that row's id. Anything
  // else, and a NULL value, takes the general path (nullopt).
  std::optional<db_status> read_document_in_place(const sql_shape& sql,
                                                  std::span<const host_variable> vars,
                                                  sqlite3_stmt* full) {
    int count = sqlite3_column_count(full);
    if (count < 1 || sql.outputs.size() != static_cast<std::size_t>(count)) return std::nullopt;
    const int last = count - 1;
    const host_variable& var = vars[static_cast<std::size_t>(sql.outputs[last])];
    if (var.type != host_type::long_varraw) return std::nullopt;
    const char* database = sqlite3_column_database_name(full, last);
    const char* table = sqlite3_column_table_name(full, last);
    const char* column = sqlite3_column_origin_name(full, last);
    if (!database || !table || !column) return std::nullopt;
    std::vector<std::string_view> columns;
    for (int c = 0; c < count; ++c) {
      const char* name = sqlite3_column_origin_name(full, c);
      const char* of = sqlite3_column_table_name(full, c);
      if (!name || !of || std::strcmp(of, table) != 0) return std::nullopt;
      if (c < last && vars[static_cast<std::size_t>(sql.outputs[c])].type == host_type::long_varraw)
        return std::nullopt;
      columns.emplace_back(name);
    }
    std::string_view text = sqlite3_sql(full);
    std::size_t from = top_level_from(text);
    if (from == std::string_view::npos || !bare_column_list(text.substr(0, from), columns))
      return std::nullopt;

    std::string rowid_sql = "select _rowid_ ";
    for (int c = 0; c < last; ++c) rowid_sql.append(",").append(columns[c]).append(" ");
    rowid_sql += text.substr(from);
    statement_lease rows;
    if (lease(rowid_sql, false, rows).failed()) return std::nullopt;
    sqlite3_stmt* raw = rows.get();
    for (int index = 1; index <= sqlite3_bind_parameter_count(raw); ++index) {
      std::string_view name = sqlite3_bind_parameter_name(raw, index);
      if (name.starts_with(sequence_parameter)) return std::nullopt;  // would advance it twice
      if (db_status s = bind_placeholder(raw, index, name, sql, vars); s.failed()) return s;
    }
    int rc = sqlite3_step(raw);
    if (rc == SQLITE_DONE) return no_row_status();
    if (rc != SQLITE_ROW) return error();
    std::vector<pending_output> others(static_cast<std::size_t>(last));
    for (int c = 0; c < last; ++c) {
      pending_output& out = others[static_cast<std::size_t>(c)];
      out.var = &vars[static_cast<std::size_t>(sql.outputs[c])];
      if (db_status s = fetch_column(raw, c + 1, out); s.failed()) return s;
    }

    // The blob, open, holds the read transaction of the row found while the query is asked
    // for a second row. A value that is no blob (a NULL) takes the general path; any other
    // failure is the read's.
    const sqlite3_int64 found_row = sqlite3_column_int64(raw, 0);
    if (rc = reader_.open(db_.get(), database, table, column, found_row, false); rc != SQLITE_OK) {
      if (rc != SQLITE_ERROR || transaction_lost()) return error();
      return std::nullopt;
    }
    rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW) return too_many_rows_status();
    if (rc != SQLITE_DONE) return error();
    auto& output = *static_cast<document_output*>(var.address);
    const std::int64_t n = sqlite3_blob_bytes(reader_.get());
    if (n > output.limit) return truncated_status();
    for (const pending_output& out : others)
      if (db_status s = store(out); s.failed()) return s;
    if (output.held != nullptr) {
      // Read where it lies until the session's next document statement moves the handle.
      sqlite3_blob* blob = reader_.get();
      *output.held = document_input{
          n, [blob, offset = std::int64_t{0}](std::span<unsigned char> piece) mutable {
            bool read = sqlite3_blob_read(blob, piece.data(), static_cast<int>(piece.size()),
                                          static_cast<int>(offset)) == SQLITE_OK;
            offset += static_cast<std::int64_t>(piece.size());
            return read;
          }};
      output.was_held = true;
      output.length = n;
      return db_ok();
    }
    rc = read_blob_pieces(reader_.get(), n, piece_, output);
    let_go_of_blobs();
    if (rc == SQLITE_ABORT) return document_stopped_status();
    if (rc != SQLITE_OK) return error();
    output.length = n;
    return db_ok();
  }

  // Outside a transaction an open handle would hold the file's read lock between statements.
  void let_go_of_blobs() {
    if (sqlite3_get_autocommit(db_.get()) != 0) close_blobs();
  }
  void close_blobs() {
    reader_.close();
    writer_.close();
  }

  // The document bound as zeroblob(n) goes into the row just inserted, piece by piece.
  db_status write_document() {
    document_input& input = *document_going_in_;
    document_going_in_ = nullptr;
    if (writer_.open(db_.get(), "main", document_column_.table.c_str(),
                     document_column_.column.c_str(), sqlite3_last_insert_rowid(db_.get()),
                     true) != SQLITE_OK)
      return error();
    int rc = write_blob_pieces(writer_.get(), input, piece_);
    let_go_of_blobs();
    if (rc == SQLITE_ABORT) return document_stopped_status();
    return rc == SQLITE_OK ? db_ok() : error();
  }

  // Whether the blob interface may write the column: not when an index covers it, or covers an
  // expression of its table. Asked once per column; none when the question itself failed, which
  // may have ended the transaction as any failed statement may.
  std::optional<bool> takes_blob_writes(const insert_column& where) {
    std::string key = where.table + "." + where.column;
    if (auto known = blob_writable_.find(key); known != blob_writable_.end()) return known->second;
    constexpr const char* covering =
        "SELECT count(*) FROM main.pragma_index_list(?1) l, main.pragma_index_xinfo(l.name) x "
        "WHERE x.key AND (x.cid = -2 OR x.name = ?2 COLLATE NOCASE)";
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), covering, -1, &raw, nullptr) != SQLITE_OK)
      return std::nullopt;
    statement_handle stmt(raw);
    sqlite3_bind_text(raw, 1, where.table.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(raw, 2, where.column.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(raw) != SQLITE_ROW) return std::nullopt;
    bool writable = sqlite3_column_int(raw, 0) == 0;
    blob_writable_.emplace(std::move(key), writable);
    return writable;
  }

  // The whole document into the session's one buffer for it, grown and kept.
  db_status read_whole(document_input& input) {
    whole_document_.resize(static_cast<std::size_t>(input.length));
    for (std::size_t at = 0; at < whole_document_.size(); at += document_piece)
      if (!input.read(
              {whole_document_.data() + at, std::min(document_piece, whole_document_.size() - at)}))
        return document_stopped_status();
    return db_ok();
  }

  // A :bN placeholder binds the host variable at the position where :bN first stands; the
  // catalogue repeats a placeholder only where its positions carry the same value.
  // The variable that ":bN" (or ":BN") binds, by its N; null for any other name.
  static const host_variable* input_named(std::string_view name, const sql_shape& sql,
                                          std::span<const host_variable> vars) {
    if (name.size() < 3 || name[0] != ':' || (name[1] != 'b' && name[1] != 'B')) return nullptr;
    int number = 0;
    auto [end, error] = std::from_chars(name.data() + 2, name.data() + name.size(), number);
    if (error != std::errc{} || end != name.data() + name.size()) return nullptr;
    for (const placeholder& p : sql.inputs) {
      if (p.number == number) {
        if (static_cast<std::size_t>(p.position) < vars.size())
          return &vars[static_cast<std::size_t>(p.position)];
        break;
      }
    }
    return nullptr;
  }

  db_status bind_placeholder(sqlite3_stmt* stmt, int index, std::string_view name,
                             const sql_shape& sql, std::span<const host_variable> vars) {
    const host_variable* var = input_named(name, sql, vars);
    if (var == nullptr) return not_all_bound_status();
    int rc = SQLITE_OK;
    switch (var->type) {
      case host_type::integer:
        rc = sqlite3_bind_int64(stmt, index, *static_cast<const std::int64_t*>(var->address));
        break;
      case host_type::varchar: {
        std::uint16_t len = 0;
        std::memcpy(&len, var->address, 2);
        const char* chars = static_cast<const char*>(var->address) + 2;
        rc = len == 0 ? sqlite3_bind_null(stmt, index)
                      : sqlite3_bind_text(stmt, index, chars, len, SQLITE_STATIC);
        break;
      }
      case host_type::charz: {
        const char* text = static_cast<const char*>(var->address);
        rc = text == nullptr || *text == '\0'
                 ? sqlite3_bind_null(stmt, index)
                 : sqlite3_bind_text(stmt, index, text, -1, SQLITE_STATIC);
        break;
      }
      case host_type::long_varraw: {
        // Its room now, its bytes once the row is in.
        auto& input = *static_cast<document_input*>(var->address);
        if (input.length > document_limit()) return value_too_long_status();
        if (input.length <= 0) {
          rc = sqlite3_bind_null(stmt, index);
          break;
        }
        std::optional<insert_column> where = insert_column_of(sqlite3_sql(stmt), name);
        if (!where) return failure("a document goes only into a column of an INSERT ... VALUES");
        std::optional<bool> writable = takes_blob_writes(*where);
        if (!writable) return error();
        if (*writable) {
          rc = sqlite3_bind_zeroblob64(stmt, index, static_cast<sqlite3_uint64>(input.length));
          document_going_in_ = &input;
          document_column_ = std::move(*where);
          break;
        }
        // SQLite writes no blob of a table that an index on an expression covers: the document
        // goes in whole.
        if (db_status s = read_whole(input); s.failed()) return s;
        rc = sqlite3_bind_blob64(stmt, index, whole_document_.data(), whole_document_.size(),
                                 SQLITE_STATIC);
        break;
      }
    }
    return rc == SQLITE_OK ? db_ok() : error();
  }

  // The ids are taken inside the work they are for: outside a transaction the advance begins the
  // one that the change then goes in, so that a change rolled back takes no id and the ids cost
  // no commit of their own. `count` values at once; `value` is the first of them.
  db_status next_sequence_value(const std::string& name, std::int64_t count, std::int64_t& value) {
    if (sqlite3_get_autocommit(db_.get()) != 0) {
      if (db_status s = run_plain("BEGIN IMMEDIATE"); s.failed()) return s;
      // Opened here or by a change, it is the work's transaction: SQLite's own rollback of it is
      // noticed, so that no later change goes out on its own.
      open_ = true;
    }
    wrote_ = true;
    constexpr const char* advance =
        "UPDATE EUL_SEQUENCES SET NEXT_VALUE = NEXT_VALUE + ?2 WHERE SEQUENCE_NAME = ?1 "
        "RETURNING NEXT_VALUE - ?2";
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), advance, -1, &raw, nullptr) != SQLITE_OK) {
      std::string_view message = sqlite3_errmsg(db_.get());
      if (message.starts_with("no such table")) return no_sequence_status();
      return error();
    }
    statement_handle stmt(raw);
    sqlite3_bind_text(raw, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_int64(raw, 2, count);
    std::optional<std::int64_t> found;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) found = sqlite3_column_int64(raw, 0);
    if (rc != SQLITE_DONE) return error();
    if (!found) return no_sequence_status();
    value = *found;
    return db_ok();
  }

  // The current row's values into `row`, one per output, none stored yet.
  static db_status fetch_row(sqlite3_stmt* stmt, const sql_shape& sql,
                             std::span<const host_variable> vars,
                             std::vector<pending_output>& row) {
    for (std::size_t column = 0; column < row.size(); ++column) {
      pending_output& out = row[column];
      out.var = &vars[static_cast<std::size_t>(sql.outputs[column])];
      out.integer = 0;
      out.text.clear();  // keeps its storage for the next row
      out.null = false;
      if (db_status s = fetch_column(stmt, static_cast<int>(column), out); s.failed()) return s;
    }
    return db_ok();
  }

  static db_status fetch_column(sqlite3_stmt* stmt, int column, pending_output& out) {
    const host_variable& var = *out.var;
    bool null = sqlite3_column_type(stmt, column) == SQLITE_NULL;
    switch (var.type) {
      case host_type::integer: {
        out.integer = null ? 0 : sqlite3_column_int64(stmt, column);
        return db_ok();
      }
      case host_type::varchar: {
        if (null) return db_ok();
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        int n = sqlite3_column_bytes(stmt, column);
        // The column's capacity counts characters, as Oracle's does.
        std::string_view value(text, static_cast<std::size_t>(n));
        if (!fits_characters(value, static_cast<std::size_t>(var.capacity)))
          return truncated_status();
        out.text.assign(value);
        return db_ok();
      }
      case host_type::long_varraw: {
        // A query that the blob interface cannot serve: SQLite holds the value whole already.
        out.null = null;
        if (null) return db_ok();
        const auto* blob = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        int n = sqlite3_column_bytes(stmt, column);
        if (n > static_cast<const document_output*>(var.address)->limit) return truncated_status();
        if (n > 0) out.text.assign(blob, static_cast<std::size_t>(n));
        return db_ok();
      }
      case host_type::charz:
        return charz_output_status();
    }
    return db_ok();
  }

  db_status store_row(const std::vector<pending_output>& row) {
    for (const pending_output& out : row)
      if (db_status s = store(out); s.failed()) return s;
    return db_ok();
  }

  db_status store(const pending_output& out) {
    const host_variable& var = *out.var;
    switch (var.type) {
      case host_type::integer:
        std::memcpy(var.address, &out.integer, sizeof out.integer);
        break;
      case host_type::varchar: {
        auto len = static_cast<std::uint16_t>(out.text.size());
        std::memcpy(var.address, &len, 2);
        if (len > 0) std::memcpy(static_cast<char*>(var.address) + 2, out.text.data(), len);
        break;
      }
      case host_type::long_varraw: {
        auto& output = *static_cast<document_output*>(var.address);
        const auto* bytes = reinterpret_cast<const unsigned char*>(out.text.data());
        for (std::size_t at = 0; at < out.text.size(); at += document_piece)
          if (!output.write({bytes + at, std::min(document_piece, out.text.size() - at)}))
            return document_stopped_status();
        output.length = static_cast<std::int64_t>(out.text.size());
        break;
      }
      case host_type::charz:
        break;
    }
    return db_ok();
  }

  std::unique_ptr<lock_wait> waiting_;  // declared first: the database, closed first, uses it
  database_handle db_;
  bool reading_ = false;  // begin_reading() opened the transaction now open
  // One piece buffer for every document of the session, grown once and kept.
  std::vector<unsigned char> piece_;
  // Closed before the statements and the database.
  blob_cursor reader_;
  blob_cursor writer_;
  document_input* document_going_in_ = nullptr;  // bound as zeroblob(n), written after the step
  insert_column document_column_;
  std::map<std::string, bool, std::less<>> blob_writable_;
  std::vector<unsigned char> whole_document_;
  bool open_ = false;   // a transaction this session began is open, as far as it knows
  bool wrote_ = false;  // a change went out in it
  bool lost_ = false;   // SQLite ended it by itself
  std::string lost_reason_;
  // Finalized before the database closes.
  std::map<std::string, std::unique_ptr<prepared_statement>, std::less<>> prepared_;
};

// SQLite's own text does not say which file it could not open or read, and a run may open two.
db_status open_failure(sqlite3* db, int rc, std::string_view path) {
  if ((rc & 0xFF) == SQLITE_CANTOPEN)
    return failure("unable to open database file: " + std::string(path));
  if ((rc & 0xFF) == SQLITE_NOTADB) return failure("file is not a database: " + std::string(path));
  return failure(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

}  // namespace

std::unique_ptr<session> open_sqlite_session(std::string_view path, db_status& status) {
  if (path.empty()) {
    status = failure("unable to open database file: no path after sqlite:");
    return nullptr;
  }
  // A path is a path: "file:" must not turn it into a URI that could create or redirect it.
  std::string file = path.starts_with("file:") ? "./" + std::string(path) : std::string(path);
  auto waiting = std::make_unique<lock_wait>();
  sqlite3* raw = nullptr;
  // One thread uses the connection; the interrupt that another sends needs no mutex.
  // The guarded VFS refuses a journal that another user put beside the EUL after the run looked.
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                           guarded_vfs_name());
  database_handle db(raw);
  if (rc != SQLITE_OK) {
    status = open_failure(raw, rc, path);
    return nullptr;
  }
  sqlite3_busy_handler(raw, lock_wait::retry, waiting.get());
  // Opening is lazy; reading the schema proves the file is a database.
  if (rc = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
      rc != SQLITE_OK) {
    status = open_failure(raw, rc, path);
    return nullptr;
  }
  status = db_ok();
  return std::make_unique<sqlite_session>(std::move(waiting), std::move(db));
}

}  // namespace eulcp
