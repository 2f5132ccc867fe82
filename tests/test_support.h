// What the tests share: the program run as a process, scratch folders, embedded EULs from schema/.
// What differs between the platforms is in test_process_posix.cc and test_process_windows.cc.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace eulcp::testing {

// A path as UTF-8 text, and back: the form the program's arguments and SQLite take on every
// platform.
std::string utf8(const std::filesystem::path& p);
std::filesystem::path utf8_path(std::string_view text);

struct process_result {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  // Standard output and error read as text: where the platform ends text lines in CR LF, a CR LF
  // reads as one newline.
  std::string out;
  std::string err;
  std::string out_bytes;  // standard output byte for byte
  // The most memory the program held at once (its resident set's peak), in KiB; -1 where the
  // platform does not say.
  std::int64_t peak_kib = -1;
};

struct process_options {
  // Added to or replacing the inherited values; an empty value, which Windows cannot hold, takes
  // the variable away there.
  std::map<std::string, std::string> environment;
  std::filesystem::path working_directory;  // empty: the current one
  // The program built with the test builds' short waits, for a lock or a break that never ends.
  bool short_waits = false;
};

// Runs build/eulcp with `args` (the program path is added in front).
process_result run_eulcp(const std::vector<std::string>& args, const process_options& options = {});
// Runs any program; args[0] is its path.
process_result run_program(const std::vector<std::string>& args,
                           const process_options& options = {});

std::string eulcp_path();
// The program that `options` asks for: eulcp_path(), or the one with short waits.
std::string program_path(const process_options& options);

// A path given relative to the folder of the test program, where the build puts what the tests
// use.
std::filesystem::path beside_test_program(std::string_view relative);
std::filesystem::path test_program_folder();

// std::fopen for any path.
std::FILE* open_stream(const std::filesystem::path& p, const char* mode);

// The program of that name in a folder on PATH; empty when there is none.
std::filesystem::path program_on_path(std::string_view name);

// Sets a variable of this process's environment, for a library loaded into it.
void set_environment(const std::string& name, const std::string& value);
// The variable that names the folders searched first for the Oracle client.
std::string_view library_path_variable();
// Wine's version when the tests run under Wine, else empty: where Wine behaves unlike Windows, a
// test says so by it.
std::string wine_version();
// Where the Oracle client lies in the Oracle home `home`.
std::filesystem::path client_in_oracle_home(const std::filesystem::path& home);
// What the platform's loader says of a file by that name that is no library.
std::string not_a_library_problem(const std::string& file_name);
// What eulcp says of the client `file_name` that needs the test's absent library.
std::string missing_library_problem(const std::string& file_name);

// A new empty folder, removed with everything in it when the object goes.
class scratch_dir {
 public:
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / utf8_path(name); }

 private:
  std::filesystem::path path_;
};

// A stream to print on, and what was printed on it, byte for byte.
class captured_output {
 public:
  captured_output();
  ~captured_output();
  captured_output(const captured_output&) = delete;
  captured_output& operator=(const captured_output&) = delete;
  std::FILE* file() { return file_; }
  std::string text();

 private:
  scratch_dir dir_;
  std::FILE* file_ = nullptr;
};

// What `call` printed on standard output, lines ended by LF on every platform.
template <class Call>
std::string printed(Call call) {
  ::testing::internal::CaptureStdout();
  call();
  std::string out = ::testing::internal::GetCapturedStdout();
  for (std::size_t at; (at = out.find("\r\n")) != std::string::npos;) out.erase(at, 1);
  return out;
}

// What `call` made `holder` (a set's folder writer or reader) add to its problems: the text that
// the run prints of them.
template <class Holder, class Call>
std::string said(Holder& holder, Call call) {
  std::size_t before = holder.problems().size();
  call();
  std::string text;
  for (std::size_t k = before; k < holder.problems().size(); ++k) text += holder.problems()[k].text;
  return text;
}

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

  void add_user(std::int64_t eu_id, std::string_view name);
  // A version 4 document; its DOC_LENGTH is the size of `bytes` unless given.
  void add_v4_document(std::int64_t doc_id, std::string_view name, std::int64_t eu_id,
                       std::string_view bytes, std::optional<int> doc_length = std::nullopt);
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
// The system's reason for a file, or a folder on a path, that is not there, in its own words.
std::string missing_file_reason();
std::string missing_folder_reason();
// A path inside a folder, components joined with '/', as the system writes it in a message.
std::string system_path(std::string_view path);
// What a run printed after its banner (the whole text when it has no banner).
std::string after_banner(const std::string& out);
// The names in a folder, sorted, hidden ones included.
std::vector<std::string> names_in(const std::filesystem::path& dir);
// Every path below the folder, sorted, each file with " = " and its contents after it.
std::vector<std::string> tree(const std::filesystem::path& dir);
// dump_all() without the EUL_SEQUENCES rows, which a load advances on purpose.
std::string dump_all_but_sequences(eul_file& eul);
// The local time as the embedded engine writes sysdate: "YYYY-MM-DD HH:MM:SS".
std::string local_time_text();

// A source EUL "src.db" of either version and a version 4 target EUL "dst.db" in one scratch
// folder, in which the program runs, so that relative paths keep the connect texts short.
class eul_pair {
 public:
  explicit eul_pair(eul_version source_version);
  eul_file& source() { return source_; }
  eul_file& target() { return target_; }
  const std::filesystem::path& folder() const { return dir_.path(); }
  std::filesystem::path operator/(std::string_view name) const { return dir_ / name; }
  process_result run(const std::vector<std::string>& args, process_options options = {}) const;

 private:
  scratch_dir dir_;
  eul_file source_;
  eul_file target_;
};

inline void PrintTo(eul_version v, std::ostream* os) {
  *os << (v == eul_version::v3 ? "v3" : "v4");
}

}  // namespace eulcp::testing
