#include "test_support.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace eulcp::testing {
namespace fs = std::filesystem;

std::string eulcp_path() {
  return utf8(beside_test_program(EULCP_BINARY));
}

std::string program_path(const process_options& options) {
  return options.short_waits ? utf8(beside_test_program(EULCP_SHORT_WAITS_BINARY)) : eulcp_path();
}

fs::path beside_test_program(std::string_view relative) {
  return (test_program_folder() / utf8_path(relative)).lexically_normal();
}

std::string utf8(const fs::path& p) {
  std::u8string text = p.u8string();
  return {text.begin(), text.end()};
}

fs::path utf8_path(std::string_view text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

process_result run_eulcp(const std::vector<std::string>& args, const process_options& options) {
  std::vector<std::string> all{program_path(options)};
  all.insert(all.end(), args.begin(), args.end());
  return run_program(all, options);
}

scratch_dir::~scratch_dir() {
  std::error_code ec;
  // Tests make folders unwritable; give them back before removing.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it); ++it)
    if (it->is_directory(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

captured_output::captured_output() : file_(open_stream(dir_ / "captured", "w+b")) {
  if (file_ == nullptr) throw std::runtime_error("cannot open a file to capture output in");
}

captured_output::~captured_output() {
  std::fclose(file_);
}

std::string captured_output::text() {
  std::fflush(file_);
  return read_file(dir_ / "captured");
}

std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, std::string_view bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string every_byte_value(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 256);
  return s;
}

eul_file::eul_file(const fs::path& path, eul_version version) : path_(path) {
  if (sqlite3_open_v2(utf8(path).c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot create " + utf8(path));
  fs::path schema = beside_test_program(EULCP_SCHEMA_DIR) /
                    (version == eul_version::v3 ? "eul3.sql" : "eul4.sql");
  exec(read_file(schema));
}

eul_file::~eul_file() {
  sqlite3_close_v2(db_);
}

std::string eul_file::connect_text(std::string_view user, std::string_view password) const {
  return std::string(user) + "/" + std::string(password) + "@sqlite:" + utf8(path_);
}

void eul_file::exec(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error("sql failed: " + message + " in " + sql);
  }
}

namespace {

struct statement {
  sqlite3_stmt* s = nullptr;
  ~statement() { sqlite3_finalize(s); }
};

void prepare(sqlite3* db, const std::string& sql, statement& st) {
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("prepare failed: ") + sqlite3_errmsg(db) + " in " + sql);
}

}  // namespace

void eul_file::run(const std::string& sql, const std::vector<value>& values) {
  statement st;
  prepare(db_, sql, st);
  for (std::size_t i = 0; i < values.size(); ++i) {
    int index = static_cast<int>(i + 1);
    const value& v = values[i];
    if (v.integer)
      sqlite3_bind_int64(st.s, index, *v.integer);
    else if (!v.text)
      sqlite3_bind_null(st.s, index);
    else if (v.blob)
      sqlite3_bind_blob64(st.s, index, v.text->data(), v.text->size(), SQLITE_TRANSIENT);
    else
      sqlite3_bind_text64(st.s, index, v.text->data(), v.text->size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8);
  }
  int rc;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE)
    throw std::runtime_error(std::string("step failed: ") + sqlite3_errmsg(db_));
}

std::vector<std::vector<std::string>> eul_file::rows(const std::string& sql) {
  statement st;
  prepare(db_, sql, st);
  std::vector<std::vector<std::string>> out;
  while (sqlite3_step(st.s) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int c = 0; c < sqlite3_column_count(st.s); ++c) {
      int type = sqlite3_column_type(st.s, c);
      if (type == SQLITE_NULL) {
        row.emplace_back("NULL");
      } else if (type == SQLITE_BLOB) {
        static constexpr char hex[] = "0123456789ABCDEF";
        const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(st.s, c));
        std::string h;
        for (int i = 0; i < sqlite3_column_bytes(st.s, c); ++i) {
          h.push_back(hex[b[i] >> 4]);
          h.push_back(hex[b[i] & 15]);
        }
        row.push_back(h);
      } else {
        row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.s, c)));
      }
    }
    out.push_back(std::move(row));
  }
  return out;
}

std::string eul_file::scalar(const std::string& sql) {
  auto r = rows(sql);
  return r.empty() || r[0].empty() ? std::string("<no row>") : r[0][0];
}

std::string eul_file::blob(const std::string& sql) {
  statement st;
  prepare(db_, sql, st);
  if (sqlite3_step(st.s) != SQLITE_ROW) return {};
  const char* b = static_cast<const char*>(sqlite3_column_blob(st.s, 0));
  return std::string(b ? b : "", static_cast<std::size_t>(sqlite3_column_bytes(st.s, 0)));
}

std::string eul_file::dump_all() {
  std::string all;
  for (const auto& table :
       rows("select name from sqlite_master where type='table' order by name")) {
    all += "table " + table[0] + "\n";
    for (const auto& row : rows("select * from \"" + table[0] + "\" order by 1")) {
      for (const auto& col : row) all += col + "|";
      all += "\n";
    }
  }
  return all;
}

void eul_file::add_user(std::int64_t eu_id, std::string_view name) {
  run("insert into EUL4_EUL_USERS (EU_ID, EU_USERNAME) values (?1, ?2)",
      {integer(eu_id), text(std::string(name))});
}

void eul_file::add_v4_document(std::int64_t doc_id, std::string_view name, std::int64_t eu_id,
                               std::string_view bytes, std::optional<int> doc_length) {
  run("insert into EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_DEVELOPER_KEY, DOC_LENGTH, DOC_BATCH, "
      "DOC_CONTENT_TYPE, DOC_DOCUMENT, DOC_EU_ID, DOC_ELEMENT_STATE, DOC_CREATED_BY, "
      "DOC_CREATED_DATE, DOC_UPDATED_BY, DOC_UPDATED_DATE, NOTM) values (?1, ?2, ?3, ?4, 7, "
      "'application/vnd.oracle-disco.wb', ?5, ?6, 1, 'CREATOR', '2020-01-01 00:00:00', 'UPDATER', "
      "'2021-01-01 00:00:00', 3)",
      {integer(doc_id), text(std::string(name)), text("KEY" + std::to_string(doc_id)),
       integer(doc_length.value_or(static_cast<int>(bytes.size()))), as_blob(std::string(bytes)),
       integer(eu_id)});
}

void eul_file::add_v3_document(std::string_view name, std::string_view owner,
                               std::string_view bytes, std::optional<int> doc_length) {
  run("insert into DIS_DOCS_ (DOCUMENT_NAME, OWNER, DOC_LENGTH, BATCH, MODIFIED_BY, MODIFIED_DATE, "
      "DOCUMENT) values (?1, ?2, ?3, 5, 'V3MODIFIER', '2019-01-01 00:00:00', ?4)",
      {text(std::string(name)), text(std::string(owner)),
       integer(doc_length.value_or(static_cast<int>(bytes.size()))), as_blob(std::string(bytes))});
}

std::string sqlite_connect_text(std::string_view user, std::string_view password,
                                std::string_view path) {
  return std::string(user) + "/" + std::string(password) + "@sqlite:" + std::string(path);
}

std::string oracle_report(std::string_view message) {
  return "\nORACLE error detected:\n" + std::string(message) + " \n";
}

std::string after_banner(const std::string& out) {
  std::size_t contact = out.find("\nContact: ");
  std::size_t end = out.find("\n\n", contact);
  return contact == std::string::npos || end == std::string::npos ? out : out.substr(end + 2);
}

std::string text_after(const std::string& out, std::string_view marker) {
  std::size_t at = out.find(marker);
  if (at == std::string::npos) return "<no " + std::string(marker) + ">";
  return out.substr(at + marker.size());
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(utf8(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> tree(const fs::path& dir) {
  std::vector<std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::u8string relative = fs::relative(e.path(), dir).generic_u8string();
    std::string line(relative.begin(), relative.end());
    if (e.is_regular_file()) line += " = " + read_file(e.path());
    all.push_back(line);
  }
  std::sort(all.begin(), all.end());
  return all;
}

std::string dump_all_but_sequences(eul_file& eul) {
  std::string all = eul.dump_all();
  constexpr std::string_view heading = "table EUL_SEQUENCES\n";
  std::size_t from = all.find(heading);
  if (from == std::string::npos) return all;
  std::size_t to = all.find("table ", from + heading.size());
  all.erase(from + heading.size(),
            (to == std::string::npos ? all.size() : to) - from - heading.size());
  return all;
}

eul_pair::eul_pair(eul_version source_version)
    : source_(dir_ / "src.db", source_version), target_(dir_ / "dst.db", eul_version::v4) {}

process_result eul_pair::run(const std::vector<std::string>& args, process_options options) const {
  options.working_directory = dir_.path();
  return run_eulcp(args, options);
}

}  // namespace eulcp::testing
