#include "transfer/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer/csv_record.h"

namespace eulcp {
namespace {

using fields = std::vector<std::string>;

struct good_case {
  std::string name;
  std::string text;
  std::vector<csv_row> rows;
};

TEST(CsvReader, ReadsWhatRfc4180Allows) {
  const good_case cases[] = {
      {"Empty", "", {}},
      {"OnlyAByteOrderMark", "\xEF\xBB\xBF", {}},
      {"CrLf", "a,b\r\nc,d\r\n", {{1, fields{"a", "b"}}, {2, fields{"c", "d"}}}},
      {"Lf", "a,b\nc,d\n", {{1, fields{"a", "b"}}, {2, fields{"c", "d"}}}},
      {"LastRecordWithoutLineEnd", "a,b\r\nc,d", {{1, fields{"a", "b"}}, {2, fields{"c", "d"}}}},
      {"ByteOrderMarkSkipped",
       "\xEF\xBB\xBF"
       "file\r\n",
       {{1, fields{"file"}}}},
      {"ByteOrderMarkOnlyAtTheStart",
       "a\r\n\xEF\xBB\xBF"
       "b\r\n",
       {{1, fields{"a"}},
        {2, fields{"\xEF\xBB\xBF"
                   "b"}}}},
      {"EmptyFields", ",a,,\r\n", {{1, fields{"", "a", "", ""}}}},
      {"EmptyLineIsOneEmptyField",
       "a\r\n\r\nb\r\n",
       {{1, fields{"a"}}, {2, fields{""}}, {3, fields{"b"}}}},
      {"QuotedEmpty", "\"\",x\r\n", {{1, fields{"", "x"}}}},
      {"QuotedCommaAndBlanks",
       "\"Sales, North\", kept \r\n",
       {{1, fields{"Sales, North", " kept "}}}},
      {"DoubledQuotes", "\"say \"\"hi\"\"\",\"\"\"\"\r\n", {{1, fields{"say \"hi\"", "\""}}}},
      {"LineBreaksInsideQuotes",
       "\"two\r\nlines\",\"and\nthree\nhere\"\r\nnext\r\n",
       {{1, fields{"two\r\nlines", "and\nthree\nhere"}}, {5, fields{"next"}}}},
      {"CrInsideQuotes", "\"cr\r\",x\n", {{1, fields{"cr\r", "x"}}}},
      {"QuotedLastFieldWithoutLineEnd", "a,\"b\"", {{1, fields{"a", "b"}}}},
      {"Utf8AndNul",
       std::string("\xC3\xA9t\xC3\xA9,\0\r\n", 9),
       {{1, fields{"\xC3\xA9t\xC3\xA9", std::string(1, '\0')}}}},
  };
  for (const good_case& c : cases) {
    std::vector<csv_row> rows;
    csv_error error;
    EXPECT_TRUE(read_csv(c.text, rows, error)) << c.name << ": " << error.what;
    ASSERT_EQ(rows.size(), c.rows.size()) << c.name;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].line, c.rows[i].line) << c.name << " record " << i;
      EXPECT_EQ(rows[i].fields, c.rows[i].fields) << c.name << " record " << i;
    }
  }
}

TEST(CsvReader, NamesTheLineAndTheFaultOfAMalformedText) {
  struct bad_case {
    std::string name;
    std::string text;
    std::size_t line;
    std::string what;
  };
  const bad_case cases[] = {
      {"QuoteInsideUnquotedField", "a,b\r\nab\"c\r\n", 2, "a quote inside an unquoted field"},
      {"QuoteAfterBlank", "x, \"y\"\r\n", 1, "a quote inside an unquoted field"},
      {"TextAfterClosingQuote", "\"ab\"c,d\r\n", 1, "text after a closing quote"},
      {"TextAfterQuoteOnALaterLine", "a\r\n\"b\r\nc\"d\r\n", 3, "text after a closing quote"},
      {"UnterminatedOnTheLineItOpens", "a\r\nb,\"c\r\nd\r\n", 2, "a quoted field is not closed"},
      {"UnterminatedAtTheEnd", "\"", 1, "a quoted field is not closed"},
      {"CrWithoutLf", "a\rb\r\n", 1, "a CR without an LF"},
      {"CrAtTheEnd", "a\r\nb\r", 2, "a CR without an LF"},
  };
  for (const bad_case& c : cases) {
    std::vector<csv_row> rows;
    csv_error error;
    EXPECT_FALSE(read_csv(c.text, rows, error)) << c.name;
    EXPECT_EQ(error.line, c.line) << c.name;
    EXPECT_EQ(error.what, c.what) << c.name;
  }
}

TEST(CsvReader, ReadsBackWhatTheWriterWrote) {
  const std::vector<std::vector<std::string_view>> records = {
      {"file", "owner", "name"},
      {"a/b.dis", "SCOTT", "Sales, \"North\"\r\nand\nSouth"},
      {"", "\xE6\x95\xB0", " , "},
      {"\"", "\r", "\n"},
  };
  std::string text;
  for (const auto& r : records) text += csv_record(r);
  std::vector<csv_row> rows;
  csv_error error;
  ASSERT_TRUE(read_csv(text, rows, error)) << error.what;
  ASSERT_EQ(rows.size(), records.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i].fields, fields(records[i].begin(), records[i].end())) << i;
  EXPECT_EQ(rows[2].line, 5u);  // the record before it spans three lines
}

}  // namespace
}  // namespace eulcp
