// What the tests share: the program run as a process, scratch folders, embedded EULs from schema/.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace eulcp::testing {

struct process_result {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

struct process_options {
  std::map<std::string, std::string> environment;  // added to or replacing the inherited values
  std::filesystem::path working_directory;         // empty: the current one
};

// Runs build/eulcp with `args` (the program path is added in front).
process_result run_eulcp(const std::vector<std::string>& args, const process_options& options = {});
// Runs any program; args[0] is its path.
process_result run_program(const std::vector<std::string>& args,
                           const process_options& options = {});

std::string eulcp_path();

// A new empty folder, removed with everything in it when the object goes.
class scratch_dir {
 public:
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, std::string_view bytes);
// n bytes holding every byte value in turn, NUL first.
std::string every_byte_value(std::size_t n);

enum class eul_version { v3, v4 };

// An embedded EUL file made from schema/eul3.sql or schema/eul4.sql, with a connection for
// setting up rows and reading them back.
class eul_file {
 public:
  eul_file(const std::filesystem::path& path, eul_version version);
  ~eul_file();
  eul_file(const eul_file&) = delete;
  eul_file& operator=(const eul_file&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // "user/password@sqlite:PATH"
  std::string connect_text(std::string_view user, std::string_view password = "pw") const;

  void exec(const std::string& sql);
  // Runs `sql` with the given texts bound to ?1, ?2, ... (a blob when marked with as_blob).
  struct value {
    std::optional<std::string> text;  // nullopt binds NULL
    bool blob = false;
    std::optional<std::int64_t> integer;
  };
  void run(const std::string& sql, const std::vector<value>& values);
  // Every row of a query, each column as text ("NULL" for NULL; blobs as hex).
  std::vector<std::vector<std::string>> rows(const std::string& sql);
  std::string scalar(const std::string& sql);
  std::string blob(const std::string& sql);  // the raw bytes of the first column of the first row
  // The whole database as text, for "nothing changed" checks.
  std::string dump_all();

  void add_user(int eu_id, std::string_view name);
  // A version 4 document; its DOC_LENGTH is the size of `bytes` unless given.
  void add_v4_document(int doc_id, std::string_view name, int eu_id, std::string_view bytes,
                       std::optional<int> doc_length = std::nullopt);
  void add_v3_document(std::string_view name, std::string_view owner, std::string_view bytes,
                       std::optional<int> doc_length = std::nullopt);

 private:
  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
};

inline eul_file::value text(std::string s) {
  return {std::move(s), false, std::nullopt};
}
inline eul_file::value as_blob(std::string s) {
  return {std::move(s), true, std::nullopt};
}
inline eul_file::value integer(std::int64_t v) {
  return {std::nullopt, false, v};
}
inline eul_file::value null_value() {
  return {};
}

// Helpers of the transfer tests.

// "user/password@sqlite:PATH" for any path (a relative one keeps the text within its 50
// characters).
std::string sqlite_connect_text(std::string_view user, std::string_view password,
                                std::string_view path);
// What `out` holds after the first `marker`; "<no MARKER>" when it has none.
std::string text_after(const std::string& out, std::string_view marker);
// What a failed statement adds to standard output.
std::string oracle_report(std::string_view message);
// What a run printed after its banner (the whole text when it has no banner).
std::string after_banner(const std::string& out);
// The names in a folder, sorted, hidden ones included.
std::vector<std::string> names_in(const std::filesystem::path& dir);
// dump_all() without the EUL_SEQUENCES rows, which a load advances on purpose.
std::string dump_all_but_sequences(eul_file& eul);
// The local time as the embedded engine writes sysdate: "YYYY-MM-DD HH:MM:SS".
std::string local_time_text();

// Like run_eulcp, with `prepare` called in the child just before the program starts: a resource
// limit or a signal disposition set there is the program's own.
process_result run_eulcp_prepared(const std::vector<std::string>& args,
                                  const process_options& options,
                                  const std::function<void()>& prepare);
// The same for any program; args[0] is its path.
process_result run_program_prepared(const std::vector<std::string>& args,
                                    const process_options& options,
                                    const std::function<void()>& prepare);
// Like run_eulcp, with standard output a pipe that is read to its end while the program runs.
process_result run_eulcp_piped(const std::vector<std::string>& args,
                               const process_options& options = {});

// For run_eulcp_prepared: takes from a process running as root the power to write where the
// permissions forbid it. A process that is not root has no such power, and this does nothing.
void drop_permission_override();

// A source EUL "src.db" of either version and a version 4 target EUL "dst.db" in one scratch
// folder, in which the program runs, so that relative paths keep the connect texts short.
class eul_pair {
 public:
  explicit eul_pair(eul_version source_version);
  eul_file& source() { return source_; }
  eul_file& target() { return target_; }
  const std::filesystem::path& folder() const { return dir_.path(); }
  std::filesystem::path operator/(std::string_view name) const { return dir_ / name; }
  process_result run(const std::vector<std::string>& args) const;

 private:
  scratch_dir dir_;
  eul_file source_;
  eul_file target_;
};

inline void PrintTo(eul_version v, std::ostream* os) {
  *os << (v == eul_version::v3 ? "v3" : "v4");
}

}  // namespace eulcp::testing
