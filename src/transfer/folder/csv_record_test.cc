#include "transfer/folder/csv_record.h"

#include <gtest/gtest.h>

#include <vector>

namespace eulcp {
namespace {

TEST(CsvRecord, QuotesOnlyTheFieldsThatNeedIt) {
  struct csv_case {
    std::vector<std::string_view> fields;
    std::string record;
  };
  const csv_case cases[] = {
      {{"id", "owner", "name"}, "id,owner,name\r\n"},
      {{"1", "", "a_b%"}, "1,,a_b%\r\n"},
      {{"Sales, North"}, "\"Sales, North\"\r\n"},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},
      {{"\""}, "\"\"\"\"\r\n"},
      {{"two\nlines", "cr\r"}, "\"two\nlines\",\"cr\r\"\r\n"},
      {{"it's", " blanks kept "}, "it's, blanks kept \r\n"},
      {{}, "\r\n"},
  };
  for (const csv_case& c : cases) EXPECT_EQ(csv_record(c.fields), c.record) << c.record;
}

}  // namespace
}  // namespace eulcp
