#include "oracle_standin.h"

#include <cstdint>
#include <cstdio>
#include <sstream>

#include "db/sql_shape.h"
#include "db/statement_catalogue.h"
#include "platform/libraries.h"

namespace eulcp::testing {
namespace fs = std::filesystem;

fs::path standin_library_dir() {
  return beside_test_program(EULCP_OCI_STANDIN_DIR);
}
fs::path partial_standin_library_dir() {
  return beside_test_program(EULCP_OCI_PARTIAL_STANDIN_DIR);
}
fs::path unversioned_standin_library_dir() {
  return beside_test_program(EULCP_OCI_UNVERSIONED_STANDIN_DIR);
}
fs::path needs_absent_library_dir() {
  return beside_test_program(EULCP_OCI_NEEDS_ABSENT_DIR);
}

bool machine_has_client() {
  for (const std::string& name : platform::client_library_names()) {
    std::string problem;
    if (platform::load_library(name, problem) != nullptr) return true;
  }
  return false;
}

standin_client::standin_client(std::string_view script, fs::path library_dir)
    : library_dir_(std::move(library_dir)) {
  write_file(dir_ / "script", script);
}

std::map<std::string, std::string> standin_client::environment() const {
  return {{std::string(library_path_variable()), utf8(library_dir_)},
          {"ORACLE_HOME", ""},
          {"OCI_STANDIN_LOG", utf8(dir_ / "calls.log")},
          {"OCI_STANDIN_SCRIPT", utf8(dir_ / "script")}};
}

process_result standin_client::run(const std::vector<std::string>& args) const {
  process_options options;
  options.environment = environment();
  return run_eulcp(args, options);
}

std::vector<std::string> standin_client::calls() const {
  std::istringstream in(read_file(dir_ / "calls.log"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

process_result dump_looking_for_client(const scratch_dir& dir, const std::string& variable,
                                       const std::string& library_path,
                                       const std::string& oracle_home) {
  process_options options;
  options.environment = {{variable, library_path},
                         {"ORACLE_HOME", oracle_home},
                         {"OCI_STANDIN_LOG", utf8(dir / "calls.log")}};
  options.working_directory = dir.path();
  return run_eulcp(
      {"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT", "file=wb", "action=dump"},
      options);
}

std::vector<std::vector<std::string>> statement_calls(const std::vector<std::string>& calls) {
  std::vector<std::vector<std::string>> runs = statement_calls_with_settings(calls);
  std::erase_if(runs, [&](const std::vector<std::string>& run) {
    std::string sql = prepared_sql(calls, run);
    return sql == shape_sql(statements::binary_comparison.sql()).text ||
           sql == shape_sql(statements::database_character_set.sql()).text;
  });
  return runs;
}

std::vector<std::vector<std::string>> statement_calls_with_settings(
    const std::vector<std::string>& calls) {
  std::vector<std::vector<std::string>> runs;
  bool open = false;
  bool executed = false;
  for (const std::string& line : calls) {
    bool prepare = line.starts_with("OCIStmtPrepare2 ");
    bool binding = line.starts_with("OCIBindByPos ") || line.starts_with("OCIBindByName ") ||
                   line.starts_with("OCIDefineByPos ") || line.starts_with("OCIAttrSet stmt") ||
                   line.starts_with("OCIBindDynamic ") || line.starts_with("OCIDefineDynamic ");
    bool counted = line.starts_with("OCIAttrGet stmt");
    bool running = line.starts_with("OCIStmtExecute ") || line.starts_with("  bind ") ||
                   line.starts_with("OCIStmtFetch2 ");
    // A define after the execute on the run's own statement is where a second row goes.
    bool probe = open && executed && line.starts_with("OCIDefineByPos ") && !runs.back().empty() &&
                 line.starts_with("OCIDefineByPos " + statement_handle_of(runs.back()) + " ");
    if (prepare || (binding && !probe && (!open || executed))) {
      runs.emplace_back();
      open = true;
      executed = false;
    } else if (!binding && !running && !counted) {
      open = false;
    }
    if (!open) continue;
    runs.back().push_back(line);
    if (line.starts_with("OCIStmtExecute ")) executed = true;
  }
  return runs;
}

std::vector<std::vector<std::string>> binds_of(const std::vector<std::string>& log,
                                               const statement& s) {
  std::vector<std::vector<std::string>> runs;
  std::string sql = shape_sql(s.sql).text;
  for (const std::vector<std::string>& run : statement_calls(log)) {
    if (prepared_sql(log, run) != sql) continue;
    runs.emplace_back();
    for (const std::string& line : run)
      if (line.starts_with("  bind ")) runs.back().push_back(line.substr(2));
  }
  return runs;
}

std::string statement_handle_of(const std::vector<std::string>& run) {
  if (run.empty()) return {};
  const std::string& first = run.front();
  if (first.starts_with("OCIStmtPrepare2 ")) return first.substr(first.rfind(' ') + 1);
  std::size_t from = first.find(' ') + 1;
  return first.substr(from, first.find(' ', from) - from);
}

std::string prepared_sql(const std::vector<std::string>& calls,
                         const std::vector<std::string>& run) {
  std::string handle = statement_handle_of(run);
  for (const std::string& line : calls) {
    if (line.starts_with("OCIStmtPrepare2 ") && line.ends_with("-> " + handle)) {
      std::size_t from = line.find(" sql=\"") + 6;
      return line.substr(from, line.find("\" key=", from) - from);
    }
  }
  return {};
}

std::vector<std::string> calls_named(const std::vector<std::string>& calls,
                                     std::initializer_list<std::string_view> names) {
  std::vector<std::string> picked;
  for (const std::string& line : calls) {
    std::string_view name = std::string_view(line).substr(0, line.find(' '));
    for (std::string_view wanted : names) {
      if (name != wanted) continue;
      // The name and the handles it was given: the words before the first "key=value".
      std::size_t end = line.find('=');
      end = end == std::string::npos ? line.size() : line.rfind(' ', end);
      picked.push_back(line.substr(0, end));
    }
  }
  return picked;
}

int round_trips(const std::vector<std::string>& calls, std::string_view sql) {
  std::string handle;
  for (const std::string& line : calls) {
    if (handle.empty() && line.starts_with("OCIStmtPrepare2 ") &&
        line.find(" sql=\"" + std::string(sql) + "\" key=") != std::string::npos)
      handle = line.substr(line.rfind(' ') + 1);
    std::string counted = "round trips " + handle + " = ";
    if (!handle.empty() && line.starts_with(counted)) return std::stoi(line.substr(counted.size()));
  }
  return -1;
}

std::string fnv1a(std::string_view bytes) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(h));
  return text;
}

}  // namespace eulcp::testing
