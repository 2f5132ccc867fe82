#include "db/statement_catalogue.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace eulcp {
namespace {

struct placeholder_use {
  int number;
  bool in_into;
};

// Read straight from the text, without the engines' own parser: literals dropped, then every :bN.
std::vector<placeholder_use> placeholders_of(std::string_view sql) {
  std::string text = std::regex_replace(std::string(sql), std::regex("'[^']*'"), "''");
  std::size_t into = std::string::npos;
  std::smatch m;
  if (std::regex_search(text, m, std::regex("^select .* into ", std::regex::icase)))
    into = static_cast<std::size_t>(m.length(0));
  std::size_t from = text.find(" from ", into == std::string::npos ? 0 : into);
  std::vector<placeholder_use> uses;
  const std::regex placeholder(":b([0-9]+)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
       it != std::sregex_iterator(); ++it) {
    auto at = static_cast<std::size_t>(it->position(0));
    uses.push_back({std::stoi((*it)[1]), into != std::string::npos && at >= into && at < from});
  }
  return uses;
}

bool same_value(const host_variable_descriptor& a, const host_variable_descriptor& b) {
  return a.value == b.value && a.type == b.type && a.dir == b.dir && a.capacity == b.capacity;
}

TEST(StatementCatalogue, EveryPlaceholderHasItsHostVariable) {
  for (int n = 1; n <= statement_count; ++n) {
    const statement_descriptor& e = statement_catalogue(n);
    if (e.sql.empty()) continue;
    std::vector<placeholder_use> uses = placeholders_of(e.sql);
    ASSERT_EQ(uses.size(), e.variables.size()) << "statement " << n;
    for (std::size_t k = 0; k < uses.size(); ++k) {
      const host_variable_descriptor& at_k = e.variables[k];
      // By position or by name, an engine binds the same value.
      ASSERT_LT(static_cast<std::size_t>(uses[k].number), e.variables.size()) << n;
      EXPECT_TRUE(same_value(at_k, e.variables[static_cast<std::size_t>(uses[k].number)]))
          << "statement " << n << " position " << k << " holds :b" << uses[k].number;
      EXPECT_EQ(at_k.dir == direction::out, uses[k].in_into)
          << "statement " << n << " position " << k;
    }
  }
}

TEST(StatementCatalogue, InsertRepeatsOnlyTheNewId) {
  const statement_descriptor& e = statement_catalogue(stmt::insert_document);
  std::vector<placeholder_use> uses = placeholders_of(e.sql);
  ASSERT_EQ(uses.size(), 12u);
  EXPECT_EQ(uses[2].number, 0);
  EXPECT_EQ(e.variables[2].value, slot::new_doc_id);
  for (std::size_t k = 0; k < uses.size(); ++k)
    if (k != 2) {
      EXPECT_EQ(uses[k].number, static_cast<int>(k));
    }
}

TEST(StatementCatalogue, KindsAndTheStatementsWithoutText) {
  using enum statement_kind;
  constexpr statement_kind kinds[statement_count] = {
      select_into,   select_into, select_into, select_into, select_into, select_into,
      select_into,   select_into, select_into, select_into, connect,     select_into,
      delete_rows,   delete_rows, insert,      commit_work, connect,     commit_work_release,
      rollback_work, select_rows, select_rows, select_into, delete_rows, update_rows,
      delete_rows,   select_into, select_into, select_into, select_rows, select_rows,
      select_rows,   select_into, insert,      insert,      insert,      begin_reading,
      end_reading,   engine_text, delete_rows, delete_rows, delete_rows, update_rows,
      delete_rows};
  for (int n = 1; n <= statement_count; ++n) {
    const statement_descriptor& e = statement_catalogue(n);
    EXPECT_EQ(e.kind, kinds[n - 1]) << n;
    bool textless =
        n == 11 || (n >= 16 && n <= 19) || n == stmt::begin_reading || n == stmt::end_reading;
    EXPECT_EQ(e.sql.empty(), textless) << n;
  }
  for (int n : {16, 18, 19, 36, 37}) EXPECT_TRUE(statement_catalogue(n).variables.empty()) << n;
  for (int n : {11, 17}) {
    const statement_descriptor& e = statement_catalogue(n);
    ASSERT_EQ(e.variables.size(), 1u) << n;
    EXPECT_EQ(e.variables[0].value, slot::connect_string);
    EXPECT_EQ(e.variables[0].type, host_type::varchar);
    EXPECT_EQ(e.variables[0].capacity, 50);
    EXPECT_EQ(e.variables[0].dir, direction::in);
  }
}

TEST(StatementCatalogue, OwnerLookupsTwiceAlike) {
  const statement_descriptor& size = statement_catalogue(stmt::v4_owner_for_size);
  const statement_descriptor& content = statement_catalogue(stmt::v4_owner_for_content);
  EXPECT_EQ(size.sql, content.sql);
  ASSERT_EQ(size.variables.size(), content.variables.size());
  for (std::size_t k = 0; k < size.variables.size(); ++k)
    EXPECT_TRUE(same_value(size.variables[k], content.variables[k]));
}

// A 100-character content type in the dump, 50 for connect texts, 4000 for a description (as
// Oracle's longest VARCHAR2), 255 for names, and the document's declared room.
TEST(StatementCatalogue, CapacitiesOfTheHostVariables) {
  for (int n = 1; n <= statement_count; ++n) {
    for (const host_variable_descriptor& v : statement_catalogue(n).variables) {
      switch (v.type) {
        case host_type::long_varraw:
          EXPECT_EQ(v.capacity, 10'000'000) << n;
          EXPECT_TRUE(v.value == slot::document_buffer || v.value == slot::read_back_buffer) << n;
          break;
        case host_type::varchar:
          EXPECT_EQ(v.capacity, v.value == slot::content_type         ? 100
                                : v.value == slot::connect_string     ? 50
                                : v.value == slot::doc_description    ? 4000
                                : v.value == slot::source_length_text ? 40
                                                                      : 255)
              << n;
          break;
        case host_type::charz:
          EXPECT_TRUE(v.value == slot::workbook_name || v.value == slot::target_owner) << n;
          EXPECT_EQ(v.dir, direction::in) << n;
          break;
        case host_type::integer:
          break;
      }
    }
  }
}

}  // namespace
}  // namespace eulcp
