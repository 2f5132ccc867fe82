// The dump run as a process: which workbook it finds and what reaches the workbook file.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

constexpr std::string_view dumping = "\nDumping Worksheet\n\n";
constexpr std::string_view not_found = "Workbook not found!\n";
// The full listing after a run that reached the file. Comparing the whole list also catches
// leftovers beside wb.
const std::vector<std::string> only_eul_and_file{"src.db", "wb"};

std::string version_name(eul_version v) {
  return v == eul_version::v3 ? "V3" : "V4";
}

// A source EUL in a scratch folder; the program runs in that folder and dumps into "wb".
class source_eul {
 public:
  // version_ decides which tables are filled and mode_ which ones the program is told to read.
  // They start out equal, and only read_as() separates them.
  explicit source_eul(eul_version v) : version_(v), mode_(v), eul_(dir_ / "src.db", v) {}

  eul_file& eul() { return eul_; }
  const std::filesystem::path& folder() const { return dir_.path(); }
  std::filesystem::path wb() const { return dir_ / "wb"; }
  std::string written() const { return read_file(wb()); }

  // In a version 4 EUL an owner becomes a user the first time it is named.
  void add(std::string_view name, std::string_view owner, std::string_view bytes) {
    if (version_ == eul_version::v3) {
      // A version 3 document carries its owner's name in its own row, so no user has to exist
      // first.
      eul_.add_v3_document(name, owner, bytes);
      return;
    }
    // The argument is worked out before the insertion, so the first owner gets id 1 and the second
    // 2. A known owner keeps its id and added is false. The key is the exact spelling: "Ward" and
    // "WARD" would become two users.
    auto [user, added] =
        users_.try_emplace(std::string(owner), static_cast<int>(users_.size()) + 1);
    if (added) eul_.add_user(user->second, owner);
    eul_.add_v4_document(next_doc_id_++, name, user->second, bytes);
  }

  // The EUL version that the dump is told it reads.
  void read_as(eul_version mode) { mode_ = mode; }

  void set_every_doc_length(std::string_view sql_value) {
    // The value goes into the statement as SQL text, which is how callers can pass NULL as well as
    // a number. There is no where clause, so rows added later are not affected: call it after
    // add().
    eul_.exec(std::string("update ") +
              (version_ == eul_version::v3 ? "DIS_DOCS_" : "EUL4_DOCUMENTS") +
              " set DOC_LENGTH = " + std::string(sql_value));
  }

  // `fromuser` is the whole connect text; later `extra` arguments win over the usual ones.
  process_result dump_as(const std::string& fromuser, std::string_view workbook,
                         const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"fromuser=" + fromuser, "workbook=" + std::string(workbook),
                                  "toschema=SCOTT", "file=wb", "action=dump"};
    // Depends on mode_, not version_, so that a source can be read with the wrong switch on
    // purpose.
    if (mode_ == eul_version::v3) {
      args.emplace_back("touser=unused");
      args.emplace_back("-v3");
    }
    args.insert(args.end(), extra.begin(), extra.end());
    process_options options;
    options.working_directory = dir_.path();
    return run_eulcp(args, options);
  }
  process_result dump(std::string_view user, std::string_view workbook,
                      const std::vector<std::string>& extra = {}) {
    // A shorthand for runs where the owner is simply the user who connects.
    return dump_as(sqlite_connect_text(user, "pw", "src.db"), workbook, extra);
  }

 private:
  // Members are initialised in this order, and eul_ needs the path from dir_, so dir_ has to come
  // first.
  scratch_dir dir_;
  eul_version version_;
  eul_version mode_;
  eul_file eul_;
  std::map<std::string, int> users_;
  int next_doc_id_ = 10;
};

void expect_dumped(const process_result& r, const source_eul& src, const std::string& document) {
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, dumping), "");
  std::string written = src.written();
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings, up to ten million
  // arbitrary bytes each; the sizes are enough to go by.
  EXPECT_TRUE(written == document)
      << "wrote " << written.size() << " bytes, expected " << document.size();
  // Also shows that the file was not written under some other name and left there.
  EXPECT_EQ(names_in(src.folder()), only_eul_and_file);
}

// The file is there, empty, and nothing was left beside it.
void expect_left_empty(const process_result& r, const source_eul& src, std::string_view tail) {
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, dumping), tail);
  // A missing file and an empty one are different outcomes, so existence is checked separately
  // from the content.
  EXPECT_TRUE(std::filesystem::exists(src.wb()));
  EXPECT_EQ(src.written(), "");
  EXPECT_EQ(names_in(src.folder()), only_eul_and_file);
}

// Pairs the document's size in bytes with the EUL version.
class DumpRoundTrip : public ::testing::TestWithParam<std::tuple<std::size_t, eul_version>> {};

TEST_P(DumpRoundTrip, WritesTheStoredBytesUnchanged) {
  auto [size, version] = GetParam();
  source_eul src(version);
  // Contents with zero bytes and line ends among them would expose text handling or a stop at the
  // first zero.
  std::string document = every_byte_value(size);
  src.add("Sales", "SCOTT", document);
  expect_dumped(src.dump("scott", "Sales"), src, document);
}

// Four sizes with two versions make eight tests. 4096 and 4097 differ by the one byte that a
// rounded size would gain or lose.
INSTANTIATE_TEST_SUITE_P(SizesAndVersions, DumpRoundTrip,
                         ::testing::Combine(::testing::Values(1, 4096, 4097, 10'000'000),
                                            ::testing::Values(eul_version::v3, eul_version::v4)),
                         [](const auto& info) {
                           // Gives names such as "Bytes4097V3"; each combination needs a name of
                           // its own.
                           return "Bytes" + std::to_string(std::get<0>(info.param)) +
                                  version_name(std::get<1>(info.param));
                         });

struct match_case {
  const char* name;
  std::string fromuser;
  std::string workbook;
  // Arguments added after the usual ones, such as fromschema=.
  std::vector<std::string> extra;
  std::optional<std::string> expected;  // nullopt: no workbook is found
};
void PrintTo(const match_case& c, std::ostream* os) {
  *os << c.name;
}

// Defined ahead of the table because objects in one source file are initialised in order, and the
// table copies this string.
const std::string as_scott = "scott/pw@sqlite:src.db";

// The owner comes from fromschema= if that is given, otherwise from the part of the connect text
// before the slash. Letter case is ignored for owner and workbook, blanks are not. An empty
// fromschema= still counts as given: it matches nobody and does not fall back to scott.
const match_case owner_and_name_cases[] = {
    {"OwnerFromTheConnectText", as_scott, "Sales", {}, "scott sales"},
    {"OtherOwnerFromTheConnectText", "adams/pw@sqlite:src.db", "Sales", {}, "adams sales"},
    {"CaseIgnoredOnBothSides", "SCOTT/pw@sqlite:src.db", "sALES", {}, "scott sales"},
    {"StoredOwnerInMixedCase", "WARD/pw@sqlite:src.db", "PLAN", {}, "ward plan"},
    {"OwnerFromFromschema", as_scott, "Sales", {"fromschema=adams"}, "adams sales"},
    {"FromschemaWithoutPassword",
     "scott@sqlite:src.db",
     "Sales",
     {"fromschema=Scott"},
     "scott sales"},
    {"OtherOwnersWorkbookNeverTaken", as_scott, "Budget", {}, std::nullopt},
    {"NoOwnerFromATextWithoutSlash", "scott@sqlite:src.db", "Sales", {}, std::nullopt},
    {"EmptyFromschema", as_scott, "Sales", {"fromschema="}, std::nullopt},
    {"StoredNameWithBlanksAround", as_scott, "Padded", {}, std::nullopt},
    {"GivenNameWithTheStoredBlanks", as_scott, " Padded ", {}, std::nullopt},
    {"StoredOwnerWithBlanksAround", "smith/pw@sqlite:src.db", "Trimmed", {}, std::nullopt},
    // Names are bound values: quotes and SQL in them match nothing but themselves.
    {"QuotesInTheName", as_scott, "x' or '1'='1", {}, "quoted"},
    {"StatementsInTheName",
     as_scott,
     "x\"; drop table EUL4_DOCUMENTS; drop table DIS_DOCS_; --",
     {},
     "dropper"},
    {"AlwaysTrueName", as_scott, "' or '1'='1", {}, std::nullopt},
    {"CommentInTheName", as_scott, "Sales' --", {}, std::nullopt},
    {"AlwaysTrueOwner", as_scott, "Sales", {"fromschema=x' or '1'='1"}, std::nullopt},
};

class DumpMatching : public ::testing::TestWithParam<std::tuple<match_case, eul_version>> {};

TEST_P(DumpMatching, TakesOnlyTheOwnersWorkbookOfThatName) {
  const auto& [c, version] = GetParam();
  source_eul src(version);
  // Each row holds different bytes, so the content of the file tells which row was taken, even
  // between the two workbooks called Sales.
  src.add("Sales", "SCOTT", "scott sales");
  src.add("Sales", "ADAMS", "adams sales");
  src.add("Budget", "ADAMS", "adams budget");
  // The only owner stored in mixed case; WARD in the connect text must still find it.
  src.add("Plan", "Ward", "ward plan");
  src.add(" Padded ", "SCOTT", "padded");
  src.add("Trimmed", " SMITH ", "smith trimmed");
  src.add("x' or '1'='1", "SCOTT", "quoted");
  src.add("x\"; drop table EUL4_DOCUMENTS; drop table DIS_DOCS_; --", "SCOTT", "dropper");
  // Old content makes the not-found cases meaningful: the file has to be emptied, not just left
  // alone.
  write_file(src.wb(), "an older workbook");
  // A snapshot of the whole database. Comparing it after the run shows that a name such as the one
  // with "drop table" in it was not executed and that the dump changed no row.
  std::string before = src.eul().dump_all();

  process_result r = src.dump_as(c.fromuser, c.workbook, c.extra);

  if (c.expected)
    expect_dumped(r, src, *c.expected);
  else
    expect_left_empty(r, src, not_found);
  EXPECT_EQ(src.eul().dump_all(), before);
}

INSTANTIATE_TEST_SUITE_P(OwnersAndNames, DumpMatching,
                         ::testing::Combine(::testing::ValuesIn(owner_and_name_cases),
                                            ::testing::Values(eul_version::v3, eul_version::v4)),
                         [](const auto& info) {
                           return std::get<0>(info.param).name +
                                  version_name(std::get<1>(info.param));
                         });

TEST(DumpTables, EachModeReadsOnlyItsOwnTables) {
  source_eul src(eul_version::v4);
  src.add("Sales", "SCOTT", "from EUL4_DOCUMENTS");
  // A version 4 source lacks this table, so it is made by hand with the columns a version 3
  // document needs.
  src.eul().exec(
      "CREATE TABLE DIS_DOCS_ (DOCUMENT_NAME TEXT, OWNER TEXT, DOC_LENGTH INTEGER, BATCH INTEGER, "
      "MODIFIED_BY TEXT, MODIFIED_DATE TEXT, DOCUMENT BLOB)");
  // Called on the file directly, since add() goes by the source's version and would store a second
  // version 4 document.
  src.eul().add_v3_document("Sales", "SCOTT", "from DIS_DOCS_");

  expect_dumped(src.dump("scott", "Sales"), src, "from EUL4_DOCUMENTS");
  // The second run reuses wb. Its document is shorter than the first one, so leftovers of the
  // first would show.
  src.read_as(eul_version::v3);
  expect_dumped(src.dump("scott", "Sales"), src, "from DIS_DOCS_");
}

struct not_found_case {
  const char* name;
  const char* user;
  const char* workbook;
  // Whether wb already holds something before the run; the outcome must be the same empty file
  // either way.
  bool file_before;
};
void PrintTo(const not_found_case& c, std::ostream* os) {
  *os << c.name;
}

class DumpNotFound : public ::testing::TestWithParam<std::tuple<not_found_case, eul_version>> {};

TEST_P(DumpNotFound, LeavesTheFileThereAndEmpty) {
  const auto& [c, version] = GetParam();
  source_eul src(version);
  src.add("Sales", "SCOTT", "scott sales");
  if (c.file_before) write_file(src.wb(), every_byte_value(5000));
  // UnknownOwner asks for a workbook that does exist under SCOTT, so it fails on the owner alone.
  expect_left_empty(src.dump(c.user, c.workbook), src, not_found);
}

// Three cases with two versions make six tests.
INSTANTIATE_TEST_SUITE_P(
    Cases, DumpNotFound,
    ::testing::Combine(::testing::Values(not_found_case{"OldFileEmptied", "scott", "Missing", true},
                                         not_found_case{"NewFileCreated", "scott", "Missing",
                                                        false},
                                         not_found_case{"UnknownOwner", "nobody", "Sales", true}),
                       ::testing::Values(eul_version::v3, eul_version::v4)),
    [](const auto& info) {
      return std::get<0>(info.param).name + version_name(std::get<1>(info.param));
    });

struct length_case {
  const char* name;
  const char* doc_length;  // SQL value stored as DOC_LENGTH
  std::size_t size;        // bytes actually stored
};
void PrintTo(const length_case& c, std::ostream* os) {
  *os << c.name;
}

class DumpStoredLength : public ::testing::TestWithParam<std::tuple<length_case, eul_version>> {};

// DOC_LENGTH neither sizes nor cuts the read: whatever it says beside a document, right, short,
// long, NULL, 0 or negative, the file holds the document whole.
TEST_P(DumpStoredLength, NeverSizesTheFetch) {
  const auto& [c, version] = GetParam();
  source_eul src(version);
  std::string document = every_byte_value(c.size);
  src.add("Sales", "SCOTT", document);
  src.set_every_doc_length(c.doc_length);
  write_file(src.wb(), "an older workbook");

  expect_dumped(src.dump("scott", "Sales"), src, document);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DumpStoredLength,
    ::testing::Combine(::testing::Values(length_case{"ExactLength", "4096", 4096},
                                         length_case{"ShortByOne", "4096", 4097},
                                         length_case{"FarShort", "4096", 40000},
                                         length_case{"Negative", "-1", 1},
                                         length_case{"Null", "NULL", 1},
                                         length_case{"Zero", "0", 5},
                                         length_case{"Overstated", "4098", 4097},
                                         length_case{"LargestInteger", "2147483647", 10}),
                       ::testing::Values(eul_version::v3, eul_version::v4)),
    [](const auto& info) {
      return std::get<0>(info.param).name + version_name(std::get<1>(info.param));
    });

struct no_document_case {
  const char* name;
  const char* document;    // SQL value stored as the document
  const char* doc_length;  // SQL value stored as DOC_LENGTH
};
void PrintTo(const no_document_case& c, std::ostream* os) {
  *os << c.name;
}

class DumpNoDocument : public ::testing::TestWithParam<std::tuple<no_document_case, eul_version>> {
};

// A row without a document is no workbook to hand on: an empty file would pass for one.
TEST_P(DumpNoDocument, SaysSoAndLeavesTheFileEmpty) {
  const auto& [c, version] = GetParam();
  source_eul src(version);
  src.add("Sales", "SCOTT", "scott sales");
  // Table and column names differ between the versions. The source holds a single row, so no where
  // clause is needed.
  src.eul().exec(std::string("update ") +
                 (version == eul_version::v3
                      ? "DIS_DOCS_ set DOCUMENT = " + std::string(c.document)
                      : "EUL4_DOCUMENTS set DOC_DOCUMENT = " + std::string(c.document)));
  // Set separately from the document so that the two can contradict each other, such as a NULL
  // document with length 11.
  src.set_every_doc_length(c.doc_length);
  write_file(src.wb(), "an older workbook");
  expect_left_empty(src.dump("scott", "Sales"), src, "The workbook holds no document\n");
}

// NULL and x'', an empty blob, must end the same way whatever DOC_LENGTH says: the result follows
// the bytes that are there, not the length claimed for them.
INSTANTIATE_TEST_SUITE_P(
    Cases, DumpNoDocument,
    ::testing::Combine(::testing::Values(no_document_case{"NullWithNullLength", "NULL", "NULL"},
                                         no_document_case{"NullWithLengthZero", "NULL", "0"},
                                         no_document_case{"NullWithALength", "NULL", "11"},
                                         no_document_case{"EmptyWithLengthZero", "x''", "0"},
                                         no_document_case{"EmptyWithNegativeLength", "x''", "-1"},
                                         no_document_case{"EmptyWithALength", "x''", "11"}),
                       ::testing::Values(eul_version::v3, eul_version::v4)),
    [](const auto& info) {
      return std::get<0>(info.param).name + version_name(std::get<1>(info.param));
    });

struct version_case {
  const char* name;
  // The version the tables are created in; mode is the one the program is told to expect.
  eul_version actual;
  eul_version mode;
  const char* report;
};
void PrintTo(const version_case& c, std::ostream* os) {
  *os << c.name;
}

class DumpWrongVersion : public ::testing::TestWithParam<version_case> {};

TEST_P(DumpWrongVersion, ReportsOnceAndLeavesTheFileEmpty) {
  const version_case& c = GetParam();
  source_eul src(c.actual);
  src.add("Sales", "SCOTT", "scott sales");
  write_file(src.wb(), "an older workbook");
  // From here on the program looks for tables that this source does not have.
  src.read_as(c.mode);
  // The tail is compared as a whole, so the same error printed a second time, or a further message
  // after it, would fail the test.
  expect_left_empty(src.dump("scott", "Sales"), src,
                    std::string("\nORACLE error detected:\n") + c.report + " \n");
}

// The reports name the first table each mode misses: version 4 mode stops at the users table
// before it gets to the documents, while version 3 mode stops at DIS_DOCS_.
INSTANTIATE_TEST_SUITE_P(
    Cases, DumpWrongVersion,
    ::testing::Values(version_case{"Version4ModeOnVersion3", eul_version::v3, eul_version::v4,
                                   "no such table: EUL4_EUL_USERS"},
                      version_case{"Version3ModeOnVersion4", eul_version::v4, eul_version::v3,
                                   "no such table: DIS_DOCS_"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eulcp::testing
