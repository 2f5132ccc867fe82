#include "transfer/folder/csv_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "transfer/folder/csv_record.h"

namespace eulcp {
namespace {

using fields = std::vector<std::string>;

// Every record of a text held in memory; false, with the fault, at the first malformed one.
bool read_csv(std::string_view text, std::vector<csv_row>& rows, csv_error& error) {
  rows.clear();
  csv_reader reader(text);
  csv_row row;
  while (reader.next(row)) rows.push_back(row);
  error = reader.error();
  return !reader.failed();
}

// The text as a source gives it, `piece` bytes at a time (0: whole, from memory), so that every
// record and field ends somewhere at the edge of what is in memory.
bool read_in_pieces(const std::string& text, std::size_t piece, std::vector<csv_row>& rows,
                    csv_error& error) {
  if (piece == 0) return read_csv(text, rows, error);
  std::size_t at = 0;
  csv_reader reader(
      [&](char* into, std::size_t most) {
        std::size_t n = std::min({piece, most, text.size() - at});
        text.copy(into, n, at);
        at += n;
        return static_cast<std::ptrdiff_t>(n);
      },
      1 << 20);
  rows.clear();
  csv_row row;
  while (reader.next(row)) rows.push_back(row);
  error = reader.error();
  return !reader.failed();
}

constexpr std::size_t pieces[] = {0, 1, 2, 5};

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
  for (std::size_t piece : pieces) {
    for (const good_case& c : cases) {
      SCOPED_TRACE(c.name + " in pieces of " + std::to_string(piece));
      std::vector<csv_row> rows;
      csv_error error;
      EXPECT_TRUE(read_in_pieces(c.text, piece, rows, error)) << error.what;
      ASSERT_EQ(rows.size(), c.rows.size());
      for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].line, c.rows[i].line) << "record " << i;
        EXPECT_EQ(rows[i].fields, c.rows[i].fields) << "record " << i;
      }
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
      {"ByteOrderMarkAtARecordsStart",
       "a\r\n\xEF\xBB\xBF"
       "b\r\n",
       2, "a byte-order mark inside the file"},
      {"TwoByteOrderMarksAtTheStart",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "file\r\n",
       1, "a byte-order mark inside the file"},
      {"ByteOrderMarkInAQuotedField", "a,\"b\xEF\xBB\xBF\"\r\n", 1,
       "a byte-order mark inside the file"},
  };
  for (std::size_t piece : pieces) {
    for (const bad_case& c : cases) {
      SCOPED_TRACE(c.name + " in pieces of " + std::to_string(piece));
      std::vector<csv_row> rows;
      csv_error error;
      EXPECT_FALSE(read_in_pieces(c.text, piece, rows, error));
      EXPECT_EQ(error.line, c.line);
      EXPECT_EQ(error.what, c.what);
    }
  }
}

// A record longer than the reader holds is a fault however the text goes on, and the text
// before it is read as records; a source that fails is a fault too.
TEST(CsvReader, FromASourceHoldsOneRecordOfBoundedLengthAtATime) {
  const std::string head = "a,b\r\n";
  for (std::string tail :
       {std::string(1 << 20, '\0'), "\"" + std::string(1 << 20, 'x') + "\"\r\n"}) {
    std::string text = head + tail;
    std::size_t at = 0;
    csv_reader reader(
        [&](char* into, std::size_t most) {
          std::size_t n = std::min(most, text.size() - at);
          text.copy(into, n, at);
          at += n;
          return static_cast<std::ptrdiff_t>(n);
        },
        1000);
    csv_row row;
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(row.fields, (fields{"a", "b"}));
    EXPECT_EQ(reader.record_bytes(), head);
    EXPECT_EQ(reader.offset(), head.size());
    EXPECT_FALSE(reader.next(row));
    EXPECT_EQ(reader.error().line, 2u);
    EXPECT_EQ(reader.error().what, "a record is longer than 1000 bytes");
    EXPECT_LT(at, 200'000u);  // the rest was never read
  }
  csv_reader failing([](char*, std::size_t) { return std::ptrdiff_t{-1}; }, 1000);
  csv_row row;
  EXPECT_FALSE(failing.next(row));
  EXPECT_EQ(failing.error().what, "the file could not be read");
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
