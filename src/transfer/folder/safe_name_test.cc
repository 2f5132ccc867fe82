#include "transfer/folder/safe_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace eulcp {
namespace {

TEST(SafeComponent, EscapesWhatAFileSystemWouldReadOtherwise) {
  struct name_case {
    std::string text;
    std::string component;
  };
  const name_case cases[] = {
      {"Sales", "Sales"},
      {"", "%00"},
      {"%00", "%2500"},
      // Control characters.
      {std::string("a\0b", 3), "a%00b"},
      {"a\x01z", "a%01z"},
      {"tab\there", "tab%09here"},
      {"two\nlines\r", "two%0Alines%0D"},
      {"\x1F", "%1F"},
      {"del\x7F", "del%7F"},
      // Each character that Windows or POSIX gives a meaning.
      {"a/b", "a%2Fb"},
      {"a\\b", "a%5Cb"},
      {"a:b", "a%3Ab"},
      {"a*b", "a%2Ab"},
      {"a?b", "a%3Fb"},
      {"a\"b", "a%22b"},
      {"a<b", "a%3Cb"},
      {"a>b", "a%3Eb"},
      {"a|b", "a%7Cb"},
      {"100%", "100%25"},
      // A blank or a dot at either end; inside they stay.
      {" lead", "%20lead"},
      {"trail ", "trail%20"},
      {".hidden", "%2Ehidden"},
      {"end.", "end%2E"},
      {".", "%2E"},
      {"..", "%2E%2E"},
      {"...", "%2E.%2E"},
      {" ", "%20"},
      {"  x  ", "%20 x %20"},
      {"a b.c d", "a b.c d"},
      // Device names, in any letter case, with or without an extension.
      {"CON", "%43ON"},
      {"con", "%63on"},
      {"Con.txt", "%43on.txt"},
      {"con.txt", "%63on.txt"},
      {"PRN", "%50RN"},
      {"aux", "%61ux"},
      {"nul.tar.gz", "%6Eul.tar.gz"},
      {"NUL .dis", "%4EUL .dis"},
      {"COM1", "%43OM1"},
      {"com9.x", "%63om9.x"},
      {"LPT1", "%4CPT1"},
      {"Lpt1.dis", "%4Cpt1.dis"},
      {"lpt9", "%6Cpt9"},
      {"COM\xC2\xB9", "%43OM\xC2\xB9"},
      {"lpt\xC2\xB3.txt", "%6Cpt\xC2\xB3.txt"},
      {"CONIN$", "%43ONIN$"},
      {"conout$.dis", "%63onout$.dis"},
      {"con.", "%63on%2E"},
      // Names that only look like devices.
      {"CONSOLE", "CONSOLE"},
      {"COM10", "COM10"},
      {"COM0", "COM0"},
      {"LPT", "LPT"},
      {"xCON", "xCON"},
      {"NULL.txt", "NULL.txt"},
      {"con_x", "con_x"},
      // UTF-8 stays as it is; bytes that are not UTF-8 do not.
      {"\xC3\x9C"
       "bersicht f\xC3\xBCr 2024",
       "\xC3\x9C"
       "bersicht f\xC3\xBCr 2024"},
      {"\xE6\x95\xB0\xE6\x8D\xAE", "\xE6\x95\xB0\xE6\x8D\xAE"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"caf\xE9", "caf%E9"},
      {"\xC0\xAF", "%C0%AF"},
      {"\x80x", "%80x"},
      {"\xE2\x82", "%E2%82"},
      {"\xED\xA0\x80", "%ED%A0%80"},
      {"\xF4\x90\x80\x80", "%F4%90%80%80"},
      // C1 controls are control characters too; the characters after them are not.
      {"next\xC2\x85line", "next%C2%85line"},
      {"\xC2\x9B"
       "2J",
       "%C2%9B2J"},
      {"\xC2\x80\xC2\x9F", "%C2%80%C2%9F"},
      {"no\xC2\xA0"
       "break",
       "no\xC2\xA0"
       "break"},
  };
  for (const name_case& c : cases) EXPECT_EQ(safe_component(c.text), c.component) << c.text;
}

TEST(SetFileNames, TellsApartWhatAFileSystemTakesForOne) {
  struct workbook {
    std::string owner, name;
    std::string path;
  };
  const std::string long_name(250, 'n');
  std::string accented = "a";
  for (int i = 0; i < 150; ++i) accented += "\xC3\xA9";
  std::string escapes;
  for (int i = 0; i < 66; ++i) escapes += "%25";
  const workbook set[] = {
      {"SCOTT", "Sales", "SCOTT/Sales.dis"},
      {"SCOTT", "sales", "SCOTT/sales (2).dis"},
      {"SCOTT", "SALES", "SCOTT/SALES (3).dis"},
      {"SCOTT", "Sales (2)", "SCOTT/Sales (2) (2).dis"},
      {"SCOTT", "a.dis", "SCOTT/a.dis.dis"},
      {"SCOTT", "a", "SCOTT/a.dis"},
      // Owners that differ only in letter case get folders of their own, each owner always the
      // same one.
      {"Scott", "Sales", "Scott (2)/Sales.dis"},
      {"scott", "Sales", "scott (3)/Sales.dis"},
      {"SCOTT", "x", "SCOTT/x.dis"},
      {"Scott", "x", "Scott (2)/x.dis"},
      // No owner; owners named as the manifests are.
      {"", "a", "%00/a.dis"},
      {"workbooks.csv", "a", "workbooks.csv (2)/a.dis"},
      {"SHARES.CSV", "a", "SHARES.CSV (2)/a.dis"},
      {"shares.csv (2)", "a", "shares.csv (2) (2)/a.dis"},
      // Escaped names collide as the names do.
      {"SCOTT", "con", "SCOTT/%63on.dis"},
      {"SCOTT", "%63on", "SCOTT/%2563on.dis"},
      {"SCOTT", "a/b", "SCOTT/a%2Fb.dis"},
      {"SCOTT", "A/B", "SCOTT/A%2FB (2).dis"},
      // Long names are cut at 200 bytes, never inside a character or an escape, and marked.
      {"SCOTT", std::string(200, 'n'), "SCOTT/" + std::string(200, 'n') + ".dis"},
      {"SCOTT", std::string(201, 'n'), "SCOTT/" + std::string(200, 'n') + " (2).dis"},
      {"SCOTT", long_name, "SCOTT/" + std::string(200, 'n') + " (3).dis"},
      {"SCOTT", accented, "SCOTT/" + accented.substr(0, 199) + " (2).dis"},
      {"SCOTT", std::string(100, '%'), "SCOTT/" + escapes + " (2).dis"},
      {"SCOTT", "a" + std::string(100, '%'), "SCOTT/a" + escapes + " (2).dis"},
      {"SCOTT", "aa" + std::string(100, '%'), "SCOTT/aa" + escapes + " (2).dis"},
      {std::string(250, 'o'), "a", std::string(200, 'o') + " (2)/a.dis"},
      {std::string(251, 'o'), "a", std::string(200, 'o') + " (3)/a.dis"},
  };
  set_file_names names;
  for (const workbook& w : set) EXPECT_EQ(names.next(w.owner, w.name), w.path) << w.name;
}

// Beyond ASCII, as NTFS and APFS would take them for one: letter case, composed or decomposed.
TEST(SetFileNames, TellsApartNamesEqualInUnicodeCaseOrNormalization) {
  struct workbook {
    std::string owner, name;
    std::string path;
  };
  const workbook set[] = {
      {"SCOTT",
       "\xC3\x9C"
       "bersicht",
       "SCOTT/\xC3\x9C"
       "bersicht.dis"},
      {"SCOTT",
       "\xC3\xBC"
       "bersicht",
       "SCOTT/\xC3\xBC"
       "bersicht (2).dis"},
      {"SCOTT", "Caf\xC3\xA9", "SCOTT/Caf\xC3\xA9.dis"},
      {"SCOTT", "Cafe\xCC\x81", "SCOTT/Cafe\xCC\x81 (2).dis"},
      {"SCOTT", "CAF\xC3\x89", "SCOTT/CAF\xC3\x89 (3).dis"},
      {"SCOTT",
       "Stra\xC3\x9F"
       "e",
       "SCOTT/Stra\xC3\x9F"
       "e.dis"},
      {"SCOTT", "STRASSE", "SCOTT/STRASSE (2).dis"},
      {"SCOTT", "Uber", "SCOTT/Uber.dis"},
      {"\xC3\x89QUIPE", "x", "\xC3\x89QUIPE/x.dis"},
      {"\xC3\xA9quipe", "x", "\xC3\xA9quipe (2)/x.dis"},
      {"E\xCC\x81QUIPE", "x", "E\xCC\x81QUIPE (3)/x.dis"},
      {"WORKBOOKS.CSV", "x", "WORKBOOKS.CSV (2)/x.dis"},
  };
  set_file_names names;
  for (const workbook& w : set) EXPECT_EQ(names.next(w.owner, w.name), w.path) << w.path;
}

// A folder of many files keeps a hash of each name: every name taken stays taken across the
// table's growth, and a set of one name many times gives each copy a number of its own.
TEST(SetFileNames, KeepsEveryNameOfAManyFileFolderTaken) {
  taken_names taken;
  const std::size_t count = 50'000;
  for (std::size_t i = 0; i < count; ++i) taken.insert(std::u32string(1, U'w') + char32_t(i));
  for (std::size_t i = 0; i < count; ++i)
    ASSERT_TRUE(taken.contains(std::u32string(1, U'w') + char32_t(i))) << i;
  EXPECT_FALSE(taken.contains(U"v"));
  taken.clear();
  EXPECT_FALSE(taken.contains(U"w"));

  set_file_names names;
  std::set<std::string> paths;
  for (int i = 0; i < 3000; ++i) EXPECT_TRUE(paths.insert(names.next("SCOTT", "Sales")).second);
  EXPECT_TRUE(paths.contains("SCOTT/Sales.dis"));
  EXPECT_TRUE(paths.contains("SCOTT/Sales (3000).dis"));
}

TEST(SetFileNames, GivesUpANameTheFileSystemFoundTaken) {
  set_file_names names;
  EXPECT_EQ(names.next("\xC3\x89t\xC3\xA9", "x"), "\xC3\x89t\xC3\xA9/x.dis");
  EXPECT_TRUE(names.last_made_folder());
  // The owner's folder was taken: the owner moves, with everything of it.
  EXPECT_EQ(names.retry(true), "\xC3\x89t\xC3\xA9 (2)/x.dis");
  EXPECT_TRUE(names.last_made_folder());
  EXPECT_EQ(names.next("\xC3\x89t\xC3\xA9", "y"), "\xC3\x89t\xC3\xA9 (2)/y.dis");
  EXPECT_FALSE(names.last_made_folder());
  // Its file was taken.
  EXPECT_EQ(names.retry(false), "\xC3\x89t\xC3\xA9 (2)/y (2).dis");
  EXPECT_EQ(names.retry(false), "\xC3\x89t\xC3\xA9 (2)/y (3).dis");
  EXPECT_EQ(names.next("\xC3\x89t\xC3\xA9", "Y"), "\xC3\x89t\xC3\xA9 (2)/Y (4).dis");
}

}  // namespace
}  // namespace eulcp
