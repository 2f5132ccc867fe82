#include "cli/run_options.h"

#include <array>
#include <cstdio>
#include <vector>

#include "cli/usage.h"
#include "db/connect_text.h"
#include "db/host_types.h"
#include "db/statement_records.h"
#include "platform/secrets.h"

namespace eulcp {
namespace {

// One row per key, in the order they are tried. A text option takes the rest of the argument;
// a flag ignores whatever follows its key.
struct option_key {
  std::string_view key;
  std::optional<std::string> run_options::*text;
  bool run_options::*flag;
};

// A new key must not begin with an older one, or the older key would take its arguments.
constexpr auto option_table = std::to_array<option_key>({
    {"fromuser=", &run_options::fromuser, nullptr},
    {"touser=", &run_options::touser, nullptr},
    {"workbook=", &run_options::workbook, nullptr},
    {"toschema=", &run_options::toschema, nullptr},
    {"fromschema=", &run_options::fromschema, nullptr},
    {"file=", &run_options::file, nullptr},
    {"action=", &run_options::action, nullptr},
    {"-help", nullptr, &run_options::help},
    {"-replace", nullptr, &run_options::replace},
    {"-v3", nullptr, &run_options::v3},
    {"/?", nullptr, &run_options::help},
    {"-version", nullptr, &run_options::version},
    {"-csv", nullptr, &run_options::csv},
    {"-verify", nullptr, &run_options::verify},
    {"-keepshares", nullptr, &run_options::keepshares},
    {"-all", nullptr, &run_options::all},
    {"-copyshares", nullptr, &run_options::copyshares},
});

// The values that are copied into fixed-capacity variables, each with the room of its variable.
struct capacity_rule {
  std::string_view key;
  std::optional<std::string> run_options::*text;
  int capacity;
};
template <class Text>
constexpr int room_of() {
  return static_cast<int>(Text::capacity);
}
constexpr auto capacity_rules = std::to_array<capacity_rule>({
    {"fromuser=", &run_options::fromuser, room_of<decltype(logon::connect_string)>()},
    {"touser=", &run_options::touser, room_of<decltype(logon::connect_string)>()},
    {"fromschema=", &run_options::fromschema, room_of<decltype(named_workbook_of_owner::owner)>()},
});

// A list reads one EUL and copies nothing: it needs neither a target nor a file. A set may
// take every workbook and every owner; its both copies from EUL to EUL, without a file.
bool required_given(const run_options& o) {
  if (o.lists()) return o.fromuser.has_value();
  if (!o.fromuser || !o.action) return false;
  if (!o.all) return o.workbook && o.file && o.toschema;
  return o.file || o.acts_on("both");
}

const option_key* match(std::string_view arg) {
  for (const option_key& k : option_table)
    if (arg.starts_with(k.key)) return &k;
  return nullptr;
}

// A value may hold a password: it is built where it stays, and one it replaces is wiped first.
void set_text(std::optional<std::string>& text, std::string_view value) {
  if (text) platform::wipe(*text);
  text.emplace(value);
}

bool is_connect_text(const option_key* k) {
  return k != nullptr && (k->text == &run_options::fromuser || k->text == &run_options::touser);
}

}  // namespace

std::vector<argument_part> password_parts(std::span<const std::string_view> args) {
  std::vector<argument_part> parts;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const option_key* k = match(args[i]);
    if (!is_connect_text(k)) continue;
    text_part password = password_part(args[i].substr(k->key.size()));
    if (password.count > 0) parts.push_back({i, k->key.size() + password.from, password.count});
  }
  return parts;
}

void wipe_connect_texts(run_options& options) {
  if (options.fromuser) platform::wipe(*options.fromuser);
  if (options.touser) platform::wipe(*options.touser);
}

std::vector<std::string_view> option_keys() {
  std::vector<std::string_view> keys;
  for (const option_key& k : option_table) keys.push_back(k.key);
  return keys;
}

scan_result scan_arguments(std::span<const std::string_view> args) {
  scan_result result;
  run_options& o = result.options;
  for (std::string_view arg : args) {
    const option_key* k = match(arg);
    if (k == nullptr) {
      result.verdict = scan_verdict::usage;
      return result;
    }
    if (k->text != nullptr)
      set_text(o.*(k->text), arg.substr(k->key.size()));
    else
      o.*(k->flag) = true;
  }
  if (o.help) {
    result.verdict = scan_verdict::help;
  } else if (o.version) {
    result.verdict = scan_verdict::version;
  } else if (!o.lists() && o.v3 && !o.touser && !(o.all && o.acts_on("dump"))) {
    // A set's dump needs no target, whatever the version of its source.
    result.verdict = scan_verdict::help_refused;
  } else if (!required_given(o) || (o.keepshares && !o.replace) || (o.copyshares && o.v3) ||
             (o.all && o.v3 && o.acts_on("load"))) {
    // A version 3 EUL has no shares, and a folder no version.
    result.verdict = scan_verdict::usage;
  } else {
    for (const capacity_rule& rule : capacity_rules) {
      const std::optional<std::string>& value = o.*(rule.text);
      if (value && !fits_characters(*value, static_cast<std::size_t>(rule.capacity))) {
        result.verdict = scan_verdict::value_too_long;
        result.too_long_key = rule.key;
        result.too_long_capacity = rule.capacity;
        break;
      }
    }
  }
  return result;
}

scan_verdict parse_arguments(std::span<const std::string> args, run_options& options) {
  std::vector<std::string_view> words;
  for (std::size_t i = 1; i < args.size(); ++i) words.emplace_back(args[i]);
  scan_result result = scan_arguments(words);
  switch (result.verdict) {
    case scan_verdict::go_on:
      options = std::move(result.options);
      break;
    case scan_verdict::usage:
      print_usage(args.empty() ? "" : args.front().c_str());
      break;
    case scan_verdict::help:
    case scan_verdict::help_refused:
      print_help();
      break;
    case scan_verdict::value_too_long:
      print_value_too_long(result.too_long_key, result.too_long_capacity);
      break;
    case scan_verdict::version:
      print_version();
      break;
  }
  // A short text moves by copy, so what a move leaves behind may be a password too.
  wipe_connect_texts(result.options);
  return result.verdict;
}

}  // namespace eulcp
