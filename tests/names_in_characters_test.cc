// A name fits its column by its characters, whatever bytes each takes: names of 255 characters
// in scripts of 1, 2 and 3 bytes a character go through every action, single and in sets, on
// both versions of a source; the "_NEW" rule counts characters too.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

using rows = std::vector<std::vector<std::string>>;

std::string repeated(std::string_view unit, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += unit;
  return s;
}

struct name_case {
  const char* label;
  std::string name;
};
void PrintTo(const name_case& c, std::ostream* os) {
  *os << c.label;
}

// 100 CJK characters are 300 bytes; 255 a-umlauts 510; 255 ASCII letters 255.
const name_case names[] = {
    {"Cjk100", repeated("\xe4\xb8\xad", 100)},
    {"Umlaut255", repeated("\xc3\xa4", 255)},
    {"Ascii255", repeated("a", 255)},
};

constexpr std::string_view dumping = "\nDumping Worksheet\n\n";
const std::string document = "the document\r\n";

struct long_name_euls {
  explicit long_name_euls(eul_version v) : version(v), euls(v) {
    euls.target().add_user(7, "BLAKE");
    if (v == eul_version::v3) return;
    euls.source().add_user(1, "SCOTT");
  }

  void add(const std::string& name, const std::string& owner = "SCOTT") {
    if (version == eul_version::v3)
      euls.source().add_v3_document(name, owner, document);
    else
      euls.source().add_v4_document(10, name, 1, document);
  }

  std::string source_text() const {
    return "fromuser=" + sqlite_connect_text("scott", "pw", "src.db");
  }
  std::string target_text() const {
    return "touser=" + sqlite_connect_text("blake", "pw", "dst.db");
  }

  process_result run(std::vector<std::string> args, bool v3) const {
    if (v3) args.push_back("-v3");
    return euls.run(args);
  }

  eul_version version;
  eul_pair euls;
};

class NameOfItsColumn : public ::testing::TestWithParam<std::tuple<name_case, eul_version>> {
 protected:
  const std::string& name() const { return std::get<0>(GetParam()).name; }
  bool v3() const { return std::get<1>(GetParam()) == eul_version::v3; }
};

TEST_P(NameOfItsColumn, IsListedAsTableAndAsCsv) {
  long_name_euls e(std::get<1>(GetParam()));
  e.add(name());
  process_result table = e.run({e.source_text(), "action=list"}, v3());
  EXPECT_EQ(table.status, 0) << table.out;
  EXPECT_NE(table.out.find(name()), std::string::npos) << table.out;
  process_result csv = e.run({e.source_text(), "action=list", "-csv"}, v3());
  EXPECT_EQ(csv.status, 0) << csv.out;
  EXPECT_NE(csv.out.find("," + name() + ","), std::string::npos) << csv.out;
}

TEST_P(NameOfItsColumn, IsDumpedLoadedAndCopiedSingly) {
  long_name_euls e(std::get<1>(GetParam()));
  e.add(name());
  process_result dump = e.run({e.source_text(), e.target_text(), "workbook=" + name(),
                               "fromschema=SCOTT", "toschema=blake", "file=wb", "action=dump"},
                              v3());
  EXPECT_EQ(dump.status, 0) << dump.out;
  EXPECT_EQ(read_file(e.euls / "wb"), document);

  process_result load =
      e.run({e.source_text(), e.target_text(), "workbook=" + name(), "fromschema=SCOTT",
             "toschema=blake", "file=wb", "action=load", "-replace"},
            v3());
  EXPECT_EQ(load.status, 0) << load.out;
  process_result both =
      e.run({e.source_text(), e.target_text(), "workbook=" + name(), "fromschema=SCOTT",
             "toschema=blake", "file=wb2", "action=both", "-replace"},
            v3());
  EXPECT_EQ(both.status, 0) << both.out;
  // The second copy replaced the first.
  EXPECT_EQ(e.euls.target().rows("select DOC_NAME, DOC_LENGTH from EUL4_DOCUMENTS"),
            (rows{{name(), std::to_string(document.size())}}));
}

TEST_P(NameOfItsColumn, GoesThroughAFolderAndFromEulToEulInSets) {
  long_name_euls e(std::get<1>(GetParam()));
  e.add(name());
  process_result dump = e.run({e.source_text(), "action=dump", "-all", "file=backup"}, v3());
  ASSERT_EQ(dump.status, 0) << dump.out;
  EXPECT_NE(read_file(e.euls / "backup" / "workbooks.csv").find("," + name() + ","),
            std::string::npos);

  process_result load = e.run({e.source_text(), e.target_text(), "action=load", "-all",
                               "file=backup", "toschema=blake", "-replace", "-verify"},
                              false);
  ASSERT_EQ(load.status, 0) << load.out;
  process_result both =
      e.run({e.source_text(), e.target_text(), "action=both", "-all", "toschema=blake", "-replace"},
            v3());
  ASSERT_EQ(both.status, 0) << both.out;
  EXPECT_EQ(e.euls.target().rows("select DOC_NAME, DOC_DOCUMENT from EUL4_DOCUMENTS"),
            (rows{{name(), "74686520646F63756D656E740D0A"}}));
}

INSTANTIATE_TEST_SUITE_P(Names, NameOfItsColumn,
                         ::testing::Combine(::testing::ValuesIn(names),
                                            ::testing::Values(eul_version::v4, eul_version::v3)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).label) +
                                  (std::get<1>(info.param) == eul_version::v3 ? "V3" : "V4");
                         });

// "_NEW" takes 4 of the column's 255 characters: a name of 251 characters of any script takes it,
// one of 252 is refused, single and in a set.
TEST(NewSuffix, FitsBehindANameOf251CharactersOfAnyScript) {
  for (const char* unit : {"a", "\xc3\xa4", "\xe4\xb8\xad"}) {
    long_name_euls e(eul_version::v4);
    const std::string fits = repeated(unit, 251);
    e.add(fits);
    process_result r = e.run({e.source_text(), e.target_text(), "workbook=" + fits,
                              "toschema=blake", "file=wb", "action=both"},
                             false);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(e.euls.target().scalar("select DOC_NAME from EUL4_DOCUMENTS"), fits + "_NEW");
  }
}

TEST(NewSuffix, IsRefusedBehindANameOf252Characters) {
  const std::string too_long = repeated("\xc3\xa4", 252);
  const std::string refusal = "Workbook name " + too_long + " is too long to add _NEW\n";
  long_name_euls e(eul_version::v4);
  e.add(too_long);
  process_result single = e.run({e.source_text(), e.target_text(), "workbook=" + too_long,
                                 "toschema=blake", "file=wb", "action=both"},
                                false);
  EXPECT_EQ(single.status, 1) << single.out;
  EXPECT_NE(single.out.find(refusal), std::string::npos) << single.out;
  process_result set =
      e.run({e.source_text(), e.target_text(), "action=both", "-all", "toschema=blake"}, false);
  EXPECT_EQ(set.status, 1) << set.out;
  EXPECT_NE(set.out.find(refusal), std::string::npos) << set.out;
  EXPECT_EQ(e.euls.target().scalar("select count(*) from EUL4_DOCUMENTS"), "0");
}

// A manifest's texts fit their columns by characters too: a name of 100 CJK characters loads.
TEST(ManifestTexts, ANameOf100CjkCharactersLoads) {
  long_name_euls e(eul_version::v4);
  const std::string name = repeated("\xe4\xb8\xad", 100);
  e.add(name);
  ASSERT_EQ(e.run({e.source_text(), "action=dump", "-all", "file=backup"}, false).status, 0);
  process_result r = e.run(
      {e.source_text(), e.target_text(), "action=load", "-all", "file=backup", "toschema=blake"},
      false);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(e.euls.target().scalar("select DOC_NAME from EUL4_DOCUMENTS"), name + "_NEW");
}

// A value of an option counts characters against its column.
TEST(OptionValues, FromschemaOf255CharactersOfAnyScriptIsTaken) {
  long_name_euls e(eul_version::v4);
  const std::string owner = repeated("\xc3\xa4", 255);
  process_result taken = e.run({e.source_text(), "action=list", "fromschema=" + owner}, false);
  EXPECT_EQ(taken.status, 0) << taken.out;
  process_result refused =
      e.run({e.source_text(), "action=list", "fromschema=" + owner + "a"}, false);
  EXPECT_EQ(refused.out, "Value of fromschema= is longer than 255 characters\n");
}

}  // namespace
}  // namespace eulcp::testing
