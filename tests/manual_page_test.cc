// The manual page has an entry for every key that the option scan knows, so an option added to
// the program cannot go undocumented.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/run_options.h"
#include "test_support.h"

namespace eulcp::testing {
namespace {

// The tags of the entries of one section: the line after each .TP.
std::vector<std::string> entry_tags(const std::string& page, std::string_view section) {
  std::vector<std::string> tags;
  std::istringstream lines(page);
  std::string line;
  bool inside = false;
  bool tag_next = false;
  while (std::getline(lines, line)) {
    if (line.starts_with(".SH ")) inside = line.substr(4) == section;
    if (!inside) continue;
    if (tag_next) tags.push_back(line);
    tag_next = line == ".TP";
  }
  return tags;
}

// As roff writes it: a minus sign is \- (a plain - would print as a hyphen).
std::string in_roff(std::string_view key) {
  std::string text;
  for (char c : key) text += c == '-' ? std::string("\\-") : std::string(1, c);
  return text;
}

TEST(ManualPage, HasAnEntryForEveryOption) {
  std::filesystem::path page = beside_test_program(EULCP_MANUAL_PAGE);
  std::vector<std::string> tags = entry_tags(read_file(page), "OPTIONS");
  ASSERT_FALSE(tags.empty()) << utf8(page) << " has no OPTIONS entries";
  for (std::string_view key : option_keys()) {
    bool found = false;
    for (const std::string& tag : tags)
      found = found || tag.find(in_roff(key)) != std::string::npos;
    EXPECT_TRUE(found) << "no entry for " << key;
  }
}

}  // namespace
}  // namespace eulcp::testing
