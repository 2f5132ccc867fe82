// Every lookup of the catalogue, as the embedded engine prepares it, finds its rows through an
// index of an EUL made from schema/: no statement walks a table of workbooks, users or privileges,
// but for a list, which reads every workbook and no other table once for each.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/sql_shape.h"
#include "db/statement_catalogue.h"
#include "sqlite/sqlite_dialect.h"
#include "test_support.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

struct closer {
  void operator()(sqlite3* db) const noexcept { sqlite3_close(db); }
};
using database = std::unique_ptr<sqlite3, closer>;

std::string schema_text(std::string_view name) {
  return read_file(beside_test_program(EULCP_SCHEMA_DIR) / name);
}

// The statements of an SQL script that begin with `head`, one per line, as written.
std::vector<std::string> lines_starting(const std::string& script, std::string_view head) {
  std::vector<std::string> found;
  std::size_t at = 0;
  while (at < script.size()) {
    std::size_t end = script.find('\n', at);
    if (end == std::string::npos) end = script.size();
    std::string line = script.substr(at, end - at);
    if (line.starts_with(head)) found.push_back(line);
    at = end + 1;
  }
  return found;
}

// A script without its CREATE INDEX lines: an EUL made before the indexes were.
std::string without_indexes(const std::string& script) {
  std::string kept;
  for (std::string line : lines_starting(script, ""))
    if (!line.starts_with("CREATE INDEX")) kept += line + "\n";
  return kept;
}

void exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  std::string text = message ? message : "";
  sqlite3_free(message);
  ASSERT_EQ(rc, SQLITE_OK) << text;
}

database open_memory() {
  sqlite3* raw = nullptr;
  EXPECT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
  return database(raw);
}

// How an EUL came to have its indexes.
enum class made_by { schema, index_script_on_an_older_eul };

struct eul_kind {
  const char* version;  // "3" or "4"
  made_by how;
};
void PrintTo(const eul_kind& k, std::ostream* os) {
  *os << "v" << k.version
      << (k.how == made_by::schema ? " from its schema" : " given the index script later");
}

database make_eul(const eul_kind& k) {
  database db = open_memory();
  std::string schema = schema_text(std::string("eul") + k.version + ".sql");
  if (k.how == made_by::schema) {
    exec(db.get(), schema);
  } else {
    exec(db.get(), without_indexes(schema));
    // Twice: an administrator who runs it again changes nothing and sees no error.
    std::string indexes = schema_text(std::string("eul") + k.version + "-indexes.sql");
    exec(db.get(), indexes);
    exec(db.get(), indexes);
  }
  return db;
}

// The lines of SQLite's query plan for `sql`; nullopt when `db` lacks its tables.
std::optional<std::vector<std::string>> query_plan(sqlite3* db, const std::string& sql) {
  std::string explain = "EXPLAIN QUERY PLAN " + sql;
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, explain.c_str(), -1, &raw, nullptr) != SQLITE_OK) return std::nullopt;
  std::vector<std::string> plan;
  while (sqlite3_step(raw) == SQLITE_ROW)
    plan.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 3)));
  sqlite3_finalize(raw);
  return plan;
}

// A step that reads a whole table, or builds an index of its own at run time (which reads the
// whole table too). DUAL has one row by definition, so reading all of it is one row.
bool walks_a_table(const std::string& step) {
  if (step.find("AUTOMATIC") != std::string::npos) return true;
  return step.starts_with("SCAN ") && !step.starts_with("SCAN DUAL");
}

std::string joined(const std::vector<std::string>& plan) {
  std::string text;
  for (const std::string& step : plan) text += "\n  " + step;
  return text;
}

class lookups : public ::testing::TestWithParam<eul_kind> {};

TEST_P(lookups, UseAnIndexForEveryStatementOfTheCatalogue) {
  database db = make_eul(GetParam());
  int prepared = 0;
  for (const statement* each : statements::every_statement) {
    const statement& entry = *each;
    const std::string_view n = entry.name;
    if (entry.sql.empty()) continue;
    std::string sql = to_sqlite_dialect(shape_sql(entry.sql).text).text;
    std::optional<std::vector<std::string>> plan = query_plan(db.get(), sql);
    if (!plan) continue;  // a statement of the other EUL version
    ++prepared;
    if (entry.kind == statement_kind::select_rows) {
      // A list reads every workbook by design; it must not read another table once for each.
      for (const std::string& step : *plan)
        EXPECT_EQ(step.find("CORRELATED"), std::string::npos)
            << "statement " << n << ": " << sql << joined(*plan);
      continue;
    }
    for (const std::string& step : *plan)
      EXPECT_FALSE(walks_a_table(step)) << "statement " << n << ": " << sql << joined(*plan);
  }
  EXPECT_GT(prepared, 2) << "the catalogue's statements did not prepare on this EUL";
}

INSTANTIATE_TEST_SUITE_P(CataloguePlan, lookups,
                         ::testing::Values(eul_kind{"3", made_by::schema},
                                           eul_kind{"4", made_by::schema},
                                           eul_kind{"3", made_by::index_script_on_an_older_eul},
                                           eul_kind{"4", made_by::index_script_on_an_older_eul}));

TEST(CataloguePlan, EveryStatementPreparesOnOneVersionOfTheSchema) {
  database v3 = make_eul({"3", made_by::schema});
  database v4 = make_eul({"4", made_by::schema});
  for (const statement* each : statements::every_statement) {
    const statement& entry = *each;
    const std::string_view n = entry.name;
    if (entry.sql.empty() || entry.kind == statement_kind::engine_text) continue;
    std::string sql = to_sqlite_dialect(shape_sql(entry.sql).text).text;
    EXPECT_TRUE(query_plan(v3.get(), sql) || query_plan(v4.get(), sql))
        << "statement " << n << " prepares on neither schema, so no plan of it was checked";
  }
}

// The script an administrator runs on an existing EUL makes exactly the indexes of a new one.
TEST(CataloguePlan, IndexScriptsHoldTheSchemasIndexes) {
  for (const char* version : {"3", "4"}) {
    std::string v = version;
    std::vector<std::string> in_schema =
        lines_starting(schema_text("eul" + v + ".sql"), "CREATE INDEX");
    std::vector<std::string> in_script =
        lines_starting(schema_text("eul" + v + "-indexes.sql"), "CREATE INDEX");
    EXPECT_FALSE(in_script.empty()) << version;
    EXPECT_EQ(in_schema, in_script) << "version " << version;
  }
}

}  // namespace
}  // namespace eulcp::testing
