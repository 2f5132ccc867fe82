#include "transfer/list/list_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eulcp {
namespace {

using cells = std::vector<std::string_view>;

std::string table_of(std::span<const list_column> columns, const std::vector<cells>& rows) {
  list_table table(columns);
  for (const cells& row : rows) table.fit(row);
  std::string out = table.header();
  for (const cells& row : rows) out += table.line(row);
  return out;
}

TEST(ListTable, AlignsNumbersRightAndTextLeftWithoutTrailingBlanks) {
  EXPECT_EQ(table_of(v4_list_columns, {{"7", "", "Orphan", "12", "", "0"},
                                       {"1234", "SCOTT", "Sales", "5", "2024-01-02 03:04:05", "12"},
                                       {"9", "A", "A very long name", "1000000", "", "3"}}),
            "  ID  OWNER  NAME                BYTES  UPDATED              SHARES\n"
            "   7         Orphan                 12                            0\n"
            "1234  SCOTT  Sales                   5  2024-01-02 03:04:05      12\n"
            "   9  A      A very long name  1000000                            3\n");
}

TEST(ListTable, ATextColumnAtTheEndOfALineGetsNoPadding) {
  static constexpr list_column columns[] = {{"N", "n", true}, {"TEXT", "text", false}};
  EXPECT_EQ(table_of(columns, {{"1", "a"}, {"22", "longer"}}),
            " N  TEXT\n"
            " 1  a\n"
            "22  longer\n");
}

TEST(ListTable, CountsCharactersNotBytes) {
  EXPECT_EQ(display_width("M\xC3\xBCller"), 6u);  // ü is two bytes
  EXPECT_EQ(display_width("\xE2\x82\xAC"
                          "100"),
            4u);  // € is three
  EXPECT_EQ(table_of(v3_list_columns, {{"M\xC3\xBCller", "x", "1"}, {"Smith", "y", "2"}}),
            "OWNER   NAME  BYTES\n"
            "M\xC3\xBCller  x         1\n"
            "Smith   y         2\n");
}

// Every line of the table has its columns at the same terminal columns, whatever the names hold.
TEST(ListTable, AlignsWideAndCombiningNamesAndKeepsControlsOffTheTerminal) {
  EXPECT_EQ(table_of(v3_list_columns, {{"\xE5\xB1\xB1\xE7\x94\xB0", "x", "1"},
                                       {"Jose\xCC\x81", "y", "2"},
                                       {"A\nB", "two\r\nlines\x1B[0m", "3"}}),
            "OWNER  NAME            BYTES\n"
            "\xE5\xB1\xB1\xE7\x94\xB0   x                   1\n"
            "Jose\xCC\x81   y                   2\n"
            "A?B    two??lines?[0m      3\n");
}

TEST(ListTable, AValueWiderThanMeasuredIsWrittenWhole) {
  list_table table(v3_list_columns);
  table.fit(cells{"AB", "x", "1"});
  EXPECT_EQ(table.line(cells{"ABCDEFG", "y", "123456"}), "ABCDEFG  y     123456\n");
}

TEST(ListTable, TheHeaderAloneForAnEmptyList) {
  EXPECT_EQ(table_of(v3_list_columns, {}), "OWNER  NAME  BYTES\n");
}

}  // namespace
}  // namespace eulcp
