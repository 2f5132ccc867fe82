#include "standin_script.h"

#include <fstream>
#include <string_view>

namespace standin {
namespace {

std::string unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[++i];
      out.push_back(c == 'n' ? '\n' : c == 't' ? '\t' : c);
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::string every_byte(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 256);
  return s;
}

std::string from_hex(const std::string& digits) {
  std::string out;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

}  // namespace

script script::load(const std::string& path, std::string& problem) {
  script s;
  std::ifstream in(path);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    line = line.substr(start);
    std::size_t blank = line.find(' ');
    std::string verb = line.substr(0, blank);
    std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (verb == "when") {
      s.rules_.push_back({});
      s.rules_.back().key = unescape(rest);
      continue;
    }
    if (s.rules_.empty()) {
      problem = "line " + std::to_string(number) + ": no rule before it";
      return s;
    }
    rule& r = s.rules_.back();
    if (verb == "row") {
      r.rows.emplace_back();
    } else if (verb == "error") {
      std::size_t split = rest.find(' ');
      r.fails = true;
      r.code = std::stoi(rest.substr(0, split));
      r.text = split == std::string::npos ? "" : unescape(rest.substr(split + 1));
    } else if (verb == "info") {
      std::size_t split = rest.find(' ');
      r.informs = true;
      r.info_code = std::stoi(rest.substr(0, split));
      r.info_text = split == std::string::npos ? "" : unescape(rest.substr(split + 1));
    } else if (verb == "charset") {
      r.charset = rest;
    } else if (verb == "compare") {
      r.linguistic = rest == "linguistic";
    } else if (verb == "stored") {
      r.stored.push_back(unescape(rest));
    } else if (verb == "nodata") {
      r.no_data = true;
    } else if (verb == "count") {
      r.count = std::stoull(rest);
    } else if (verb == "block") {
      r.blocks = true;
    } else if (verb == "password") {
      r.password = static_cast<std::uint32_t>(std::stoul(rest, nullptr, 16));
    } else if (!r.rows.empty() && (verb == "int" || verb == "text" || verb == "null" ||
                                   verb == "bytes" || verb == "hex")) {
      value v;
      if (verb == "int") {
        v.type = value::kind::integer;
        v.integer = std::stoll(rest);
      } else if (verb != "null") {
        v.type = value::kind::bytes;
        v.bytes = verb == "text"    ? unescape(rest)
                  : verb == "bytes" ? every_byte(std::stoul(rest))
                                    : from_hex(rest);
      }
      r.rows.back().push_back(std::move(v));  // a large document is not held twice
    } else {
      problem = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
      return s;
    }
  }
  return s;
}

// A rule of a kind of its own ("prepare ", "attr ", "database") matches only keys of that kind,
// by the rest of its text; any other rule matches every other key that holds its text.
static bool matches(const rule& r, const std::string& key) {
  for (std::string_view own : {"prepare ", "attr ", "database"}) {
    if (r.key.starts_with(own) != key.starts_with(own)) return false;
    if (r.key.starts_with(own)) return key.find(r.key.substr(own.size())) != std::string::npos;
  }
  return key.find(r.key) != std::string::npos;
}

const rule* script::answer(const std::string& key) {
  rule* last = nullptr;
  for (rule& r : rules_) {
    if (!matches(r, key)) continue;
    if (!r.used) {
      r.used = true;
      return &r;
    }
    last = &r;
  }
  return last;
}

}  // namespace standin
