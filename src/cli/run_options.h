// The command line: what it may say, and what it said.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eulcp {

inline constexpr std::string_view list_action = "list";

// A text is absent until its option is given; given with nothing after its key, it is empty.
struct run_options {
  bool lists() const { return action && *action == list_action; }
  bool acts_on(std::string_view name) const { return action && *action == name; }

  std::optional<std::string> fromuser{};
  std::optional<std::string> touser{};
  std::optional<std::string> workbook{};
  std::optional<std::string> toschema{};
  std::optional<std::string> fromschema{};
  std::optional<std::string> file{};
  std::optional<std::string> action{};
  bool help = false;
  bool replace = false;
  bool v3 = false;
  bool version = false;
  bool csv = false;         // action=list: the list as CSV, everything else on standard error
  bool verify = false;      // the load reads its copy back before committing it
  bool keepshares = false;  // with -replace: the access privileges move to the copy
  bool all = false;         // every workbook of a selection, in one run and one transaction
  bool copyshares = false;  // the source's shares carried to the copy by user and role name

  friend bool operator==(const run_options&, const run_options&) = default;
};

enum class scan_verdict {
  go_on,
  usage,           // an argument matched no key, a required option is missing, or a flag came
                   // without the option it needs or with one it cannot go with
  help,            // -help or /?
  help_refused,    // -v3 without touser=
  value_too_long,  // a value does not fit the variable it is copied into
  version          // -version
};

struct scan_result {
  scan_verdict verdict = scan_verdict::go_on;
  run_options options;
  std::string_view too_long_key;  // with value_too_long: the key, e.g. "fromuser="
  int too_long_capacity = 0;
};

// The option scan and its checks; prints nothing. `args` leaves out the program path.
scan_result scan_arguments(std::span<const std::string_view> args);

// Where a password lies in the arguments: `count` bytes of argument `argument` from `from`.
struct argument_part {
  std::size_t argument = 0;
  std::size_t from = 0;
  std::size_t count = 0;

  friend bool operator==(const argument_part&, const argument_part&) = default;
};

// The password of every fromuser= and touser= argument, counted as for scan_arguments.
std::vector<argument_part> password_parts(std::span<const std::string_view> args);

// Wipes the connect texts, whole: for when no logon needs them any more.
void wipe_connect_texts(run_options& options);

// Every key the scan knows, in the order it tries them.
std::vector<std::string_view> option_keys();

// Scans, prints the short usage, the long help or the refusal as the verdict asks, and returns it.
// `args` holds the program path first.
scan_verdict parse_arguments(std::span<const std::string> args, run_options& options);

}  // namespace eulcp
