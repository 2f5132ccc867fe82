#include "db/statement_catalogue.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "db/sql_lexer.h"
#include "test_support.h"

namespace eulcp {
namespace {

struct placeholder_use {
  int number;
  bool in_into;
};

// Every :bN of a text as the engines and the compile-time check read it.
std::vector<placeholder_use> placeholders_of(std::string_view sql) {
  std::vector<placeholder_use> uses;
  sql_lexer::lexer lex(sql);
  for (sql_lexer::token t{}; lex.next(t);)
    if (t.kind == sql_lexer::token_kind::placeholder)
      uses.push_back({static_cast<int>(t.number), t.in_into});
  return uses;
}

bool same_value(const host_variable_descriptor& a, const host_variable_descriptor& b) {
  return a.same_as(b);
}

// A host variable's type and room are its member's own: no entry can declare them otherwise, and a
// CHARZ output does not compile.
static_assert(input<&workbook_copy::row, &workbook_row::doc_description>.descriptor.type ==
              host_type::varchar);
static_assert(input<&workbook_copy::row, &workbook_row::doc_description>.descriptor.capacity ==
              4000);
static_assert(output<&copy_read_back::document>.descriptor.type == host_type::long_varraw);
static_assert(input<&named_workbook::name>.descriptor.type == host_type::charz);
static_assert(output<&listed_workbook::doc_id>.descriptor.type == host_type::integer);

using statements::every_statement;

// The names of the catalogue's entries, read from its header.
std::set<std::string> names_in_catalogue() {
  std::string text = testing::read_file(testing::beside_test_program(EULCP_CATALOGUE_HEADER));
  std::set<std::string> names;
  const std::regex entry("inline constexpr typed_statement<[^>]*> ([a-z0-9_]+)\\{");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), entry);
       it != std::sregex_iterator(); ++it)
    names.insert((*it)[1]);
  return names;
}

TEST(StatementCatalogue, TheTestsSeeEveryStatement) {
  std::set<std::string> listed;
  for (const statement* s : every_statement) listed.insert(std::string(s->name));
  EXPECT_EQ(listed.size(), every_statement.size()) << "a statement is listed twice";
  EXPECT_EQ(listed, names_in_catalogue());
}

TEST(StatementCatalogue, EveryPlaceholderHasItsHostVariable) {
  for (const statement* s : every_statement) {
    const statement& e = *s;
    const std::string_view n = e.name;
    if (e.sql.empty()) continue;
    std::vector<placeholder_use> uses = placeholders_of(e.sql);
    ASSERT_EQ(uses.size(), e.variables().size()) << "statement " << n;
    for (std::size_t k = 0; k < uses.size(); ++k) {
      const host_variable_descriptor& at_k = e.variables()[k];
      // By position or by name, an engine binds the same value.
      ASSERT_LT(static_cast<std::size_t>(uses[k].number), e.variables().size()) << n;
      EXPECT_TRUE(same_value(at_k, e.variables()[static_cast<std::size_t>(uses[k].number)]))
          << "statement " << n << " position " << k << " holds :b" << uses[k].number;
      EXPECT_EQ(at_k.dir == direction::out, uses[k].in_into)
          << "statement " << n << " position " << k;
    }
  }
}

TEST(StatementCatalogue, InsertRepeatsOnlyTheNewId) {
  const statement& e = statements::insert_document.untyped;
  std::vector<placeholder_use> uses = placeholders_of(e.sql);
  ASSERT_EQ(uses.size(), 12u);
  EXPECT_EQ(uses[2].number, 0);
  EXPECT_TRUE(
      e.variables()[2].same_as(input<&workbook_copy::row, &workbook_row::new_doc_id>.descriptor));
  for (std::size_t k = 0; k < uses.size(); ++k)
    if (k != 2) {
      EXPECT_EQ(uses[k].number, static_cast<int>(k));
    }
}

// What a statement's kind says it does is what its text does; the kinds without a text are the
// engines' own steps.
bool kind_fits_text(const statement& e) {
  using enum statement_kind;
  using sql_lexer::word_at;
  switch (e.kind) {
    case select_into:
    case select_by_key:
    case select_rows:
      return word_at(e.sql, 0, "select") && !placeholders_of(e.sql).empty() &&
             placeholders_of(e.sql).front().in_into;
    case insert:
      return word_at(e.sql, 0, "insert");
    case update_rows:
      return word_at(e.sql, 0, "update");
    case delete_rows:
      return word_at(e.sql, 0, "delete");
    case engine_text:
      return !e.sql.empty();
    case connect:
    case commit_work:
    case commit_work_release:
    case rollback_work:
    case begin_reading:
    case end_reading:
      return e.sql.empty();
  }
  return false;
}

TEST(StatementCatalogue, KindsAndTheStatementsWithoutText) {
  namespace st = statements;
  const std::set<const statement*> without_variables = {
      &st::commit_load.untyped, &st::commit_release.untyped, &st::rollback_work.untyped,
      &st::begin_reading.untyped, &st::end_reading.untyped};
  const std::set<const statement*> connects = {&st::target_connect.untyped,
                                               &st::source_connect.untyped};
  for (const statement* each : every_statement) {
    const statement& e = *each;
    EXPECT_TRUE(kind_fits_text(e)) << e.name;
    bool textless = connects.contains(&e) || without_variables.contains(&e);
    EXPECT_EQ(e.sql.empty(), textless) << e.name;
  }
  for (const statement* e : without_variables) EXPECT_TRUE(e->variables().empty()) << e->name;
  for (const statement* c : connects) {
    const statement& e = *c;
    ASSERT_EQ(e.variables().size(), 1u) << e.name;
    EXPECT_TRUE(e.variables()[0].same_as(input<&logon::connect_string>.descriptor));
    EXPECT_EQ(e.variables()[0].type, host_type::varchar);
    EXPECT_EQ(e.variables()[0].capacity, 50);
    EXPECT_EQ(e.variables()[0].dir, direction::in);
  }
}

bool one_of(const host_variable_descriptor& v,
            std::initializer_list<host_variable_descriptor> members) {
  for (const host_variable_descriptor& m : members)
    if (v.same_as(m)) return true;
  return false;
}

// A 100-character content type in the dump, 50 for connect texts, 30 for a character set's name,
// 4000 for a description (as Oracle's longest VARCHAR2), 20 for a set's numbers as text, 255 for
// names, and no capacity for a document.
TEST(StatementCatalogue, CapacitiesOfTheHostVariables) {
  for (const statement* s : every_statement) {
    const std::string_view n = s->name;
    for (const host_variable_descriptor& v : s->variables()) {
      switch (v.type) {
        case host_type::long_varraw:
          EXPECT_EQ(v.capacity, 0) << n;  // a document has no capacity: it goes in pieces
          EXPECT_TRUE(one_of(v, {output<&fetched_document::document>.descriptor,
                                 output<&copy_read_back::document>.descriptor,
                                 input<&workbook_copy::document>.descriptor}))
              << n;
          break;
        case host_type::varchar:
          EXPECT_EQ(
              v.capacity,
              one_of(v, {output<&document_size::content_type>.descriptor}) ? 100
              : one_of(v, {input<&logon::connect_string>.descriptor})      ? 50
              : one_of(v, {output<&database_charset::name>.descriptor})    ? 30
              : one_of(v, {input<&workbook_copy::row, &workbook_row::doc_description>.descriptor,
                           output<&workbook_row::doc_description>.descriptor})
                  ? 4000
              : one_of(v, {output<&workbook_row::source_length_text>.descriptor}) ? 40
              : one_of(v, {output<&workbook_row::batch_text>.descriptor,
                           output<&workbook_row::element_state_text>.descriptor,
                           output<&workbook_row::notm_text>.descriptor,
                           input<&workbook_copy::row, &workbook_row::batch_text>.descriptor,
                           input<&workbook_copy::row, &workbook_row::element_state_text>.descriptor,
                           input<&workbook_copy::row, &workbook_row::notm_text>.descriptor})
                  ? 20
                  : 255)
              << n;
          break;
        case host_type::charz:
          EXPECT_TRUE(one_of(
              v, {input<&named_workbook::name>.descriptor,
                  input<&named_workbook_of_owner::name>.descriptor,
                  input<&named_workbook_of_eu_id::name>.descriptor,
                  input<&list_filters::name>.descriptor, input<&user_text::name>.descriptor}))
              << n;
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
