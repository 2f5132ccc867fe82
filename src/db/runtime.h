// The runtime interface that run_statement calls: it opens sessions on CONNECT through the opener
// it is given, which picks the engine, and hands every other statement to the current session.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/session.h"
#include "db/statement.h"

namespace eulcp {

struct statement_call {
  statement_kind kind;
  std::string_view sql;
  std::span<const host_variable> variables;
  const row_visitor* each_row = nullptr;  // a query of many rows: where each row goes
};

// Opens a session for a connect text; on failure returns null and says why in `status`.
using session_opener =
    std::function<std::unique_ptr<session>(std::string_view connect_text, db_status& status)>;

class runtime {
 public:
  // Without an opener every CONNECT fails.
  runtime() = default;
  explicit runtime(session_opener open) : open_(std::move(open)) {}
  runtime(const runtime&) = delete;
  runtime& operator=(const runtime&) = delete;
  // Sessions still open at the end are rolled back and logged off.
  ~runtime();

  // Runs one statement; prints nothing.
  db_status execute(const statement_call& call);

  bool has_session() const { return current_ != nullptr; }

  // Whether the current session's database stores `name` as it is (see session).
  db_status check_storable(std::string_view name, std::string& lacking_charset);
  bool stores_every_name() const { return current_ == nullptr || current_->stores_every_name(); }

  // The rows that the last INSERT, UPDATE or DELETE changed; none when its engine does not say.
  std::optional<std::uint64_t> rows_changed() const { return rows_changed_; }

  // The longest document the current session's engine holds; 0 without a session.
  std::int64_t document_limit() const {
    return current_ != nullptr ? current_->document_limit() : 0;
  }

  // The open sessions in the order they were opened, from 0. A set reads its source while the
  // target's transaction stays open, so either may be made current again.
  std::size_t current_session() const;
  // False, and nothing changed, when no session of that number is open.
  bool use_session(std::size_t number);

 private:
  db_status connect(std::string_view connect_text);
  // Each text is shaped once per run: a set runs the same statements for every workbook.
  const sql_shape& shape_of(std::string_view sql);
  db_status release_current();

  session_opener open_;
  std::map<std::string, sql_shape, std::less<>> shapes_;
  std::vector<std::unique_ptr<session>> sessions_;
  session* current_ = nullptr;
  std::optional<std::uint64_t> rows_changed_;
};

}  // namespace eulcp
