#include "transfer/folder/name_folding.h"

#include <gtest/gtest.h>

#include <string>

namespace eulcp {
namespace {

TEST(FoldedName, IsOneForNamesAFileSystemCouldTakeForOne) {
  struct pair_case {
    const char* why;
    std::string a, b;
  };
  const pair_case same[] = {
      {"ASCII case", "Sales", "SALES"},
      {"Latin case",
       "\xC3\x9C"
       "bersicht",
       "\xC3\xBC"
       "bersicht"},
      {"composed and decomposed", "Caf\xC3\xA9", "Cafe\xCC\x81"},
      {"decomposed in another case", "CAFE\xCC\x81", "caf\xC3\xA9"},
      {"full folding",
       "Stra\xC3\x9F"
       "e",
       "STRASSE"},
      {"a ligature", "\xEF\xAC\x81le", "FILE"},
      {"the Kelvin sign", "\xE2\x84\xAA", "k"},
      {"the Angstrom sign", "\xE2\x84\xAB", "\xC3\xA5"},
      {"final sigma", "\xCE\xA3\xCE\xA3", "\xCF\x83\xCF\x82"},
      {"marks in another order", "a\xCC\x81\xCC\xA3", "a\xCC\xA3\xCC\x81"},
      {"a Hangul syllable and its letters", "\xED\x95\x9C", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB"},
      {"Cyrillic case", "\xD0\x9E\xD1\x82\xD1\x87\xD0\xB5\xD1\x82",
       "\xD0\xBE\xD0\xA2\xD0\xA7\xD0\x95\xD0\xA2"},
  };
  for (const pair_case& c : same) EXPECT_EQ(folded_name(c.a), folded_name(c.b)) << c.why;
  const pair_case different[] = {
      {"another letter",
       "\xC3\x9C"
       "ber",
       "Uber"},
      {"a mark more", "Cafe", "Cafe\xCC\x81"},
      {"marks of one class keep their order", "a\xCC\x81\xCC\x80", "a\xCC\x80\xCC\x81"},
      {"a byte that is no UTF-8", "caf\xE9", "caf\xC3\xA9"},
      {"two bytes that are no UTF-8", "\xE9", "\xC9"},
  };
  for (const pair_case& c : different) EXPECT_NE(folded_name(c.a), folded_name(c.b)) << c.why;
}

}  // namespace
}  // namespace eulcp
