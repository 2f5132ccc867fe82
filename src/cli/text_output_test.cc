#include "cli/text_output.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace eulcp {
namespace {

using captured = testing::captured_output;

// A file takes the bytes as they are, whatever they hold and however long the text.
TEST(TextOutput, AFileGetsTheBytesAsTheyAre) {
  captured out;
  const std::string name = "M\u00FCller \u65E5\u672C \xFF\x01";
  const std::string long_name(5000, 'n');
  print_text(out.file(), "plain, %s kept\n");
  print_formatted(out.file(), "Workbook %s not found in the source EUL\n", name.c_str());
  print_formatted(out.file(), "%d:%.*s|\n", 7, static_cast<int>(long_name.size()),
                  long_name.data());
  print_formatted(out.file(), "%s", "");
  EXPECT_EQ(out.text(), "plain, %s kept\nWorkbook " + name + " not found in the source EUL\n" +
                            "7:" + long_name + "|\n");
}

}  // namespace
}  // namespace eulcp
