// -verify run as a process: the copy is read back before the commit, and a target that stores
// something else than it was given keeps nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

constexpr std::string_view loading = "\nLoading Worksheet\n\n";
const std::string to_blake = "\nConnected to EUL for UPLOAD as user: blake\n\n";

std::string inserting(std::size_t bytes) {
  return "Inserting discoverer worksheet of " + std::to_string(bytes) + " bytes\n";
}

std::string differs(std::string_view name) {
  return "The copy of " + std::string(name) + " read back from the target differs from the file\n";
}

// SCOTT's Sales in the source; in the target BLAKE and an older Sales of his with a share.
class verify_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    euls.source().add_user(1, "SCOTT");
    euls.source().add_v4_document(10, "Sales", 1, every_byte_value(3000));
    euls.target().add_user(7, "BLAKE");
    euls.target().add_v4_document(20, "Sales", 7, "older sales");
    euls.target().exec(
        "insert into EUL4_ACCESS_PRIVS (AP_ID, AP_EU_ID, GD_DOC_ID) values (1, 7, 20)");
  }

  process_result copy(std::string_view action, const std::vector<std::string>& extra) {
    std::vector<std::string> args{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                  "touser=" + sqlite_connect_text("blake", "pw", "dst.db"),
                                  "workbook=Sales",
                                  "toschema=blake",
                                  "file=wb",
                                  "action=" + std::string(action)};
    args.insert(args.end(), extra.begin(), extra.end());
    return euls.run(args);
  }

  std::string stored(std::string_view name) {
    return euls.target().blob("select DOC_DOCUMENT from EUL4_DOCUMENTS where DOC_NAME = '" +
                              std::string(name) + "' and DOC_ID >= 1000");
  }

  eul_pair euls{eul_version::v4};
};

TEST_F(verify_fixture, AnEqualCopyIsSaidSoAndCommitted) {
  struct verified_case {
    std::string action;
    std::vector<std::string> extra;
    std::string document;  // what the load reads
    std::string name;      // of the copy
  };
  const verified_case cases[] = {
      {"load", {"-verify"}, every_byte_value(4097), "Sales_NEW"},
      {"load", {"-verify", "-replace"}, every_byte_value(1), "Sales"},
      {"both", {"-verify"}, every_byte_value(3000), "Sales_NEW"},
      {"load", {"-verify"}, every_byte_value(10'000'000), "Sales_NEW"},
  };
  for (const verified_case& c : cases) {
    SCOPED_TRACE(c.action + " " + c.name + " " + std::to_string(c.document.size()));
    euls.target().exec("delete from EUL4_DOCUMENTS where DOC_ID >= 1000");
    write_file(euls / "wb", c.action == "load" ? c.document : "");
    process_result r = copy(c.action, c.extra);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(text_after(r.out, loading), inserting(c.document.size()) + to_blake + "Verified " +
                                              std::to_string(c.document.size()) + " bytes of " +
                                              c.name + "\n");
    EXPECT_TRUE(stored(c.name) == c.document);
  }
}

// After the insert, a trigger puts something else in the copy's place.
struct rewrite_case {
  const char* what;
  const char* trigger_body;      // run for the inserted row NEW
  bool row_stays;                // without -verify the target keeps a row with the copy's id
  const char* report = nullptr;  // the error that the read-back reports, when it fails
};
void PrintTo(const rewrite_case& c, std::ostream* os) {
  *os << c.what;
}

class verify_rewrites : public verify_fixture,
                        public ::testing::WithParamInterface<rewrite_case> {};

TEST_P(verify_rewrites, AreCaughtAndNothingStays) {
  const rewrite_case& c = GetParam();
  euls.target().exec(std::string("CREATE TRIGGER rewrite AFTER INSERT ON EUL4_DOCUMENTS BEGIN ") +
                     c.trigger_body + "; END");
  std::string document = every_byte_value(5000);
  write_file(euls / "wb", document);
  std::string target_before = dump_all_but_sequences(euls.target());

  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{"-verify"}, {"-verify", "-replace"}}) {
    process_result r = copy("load", extra);
    std::string name = extra.size() > 1 ? "Sales" : "Sales_NEW";
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(text_after(r.out, loading),
              inserting(5000) + to_blake + (c.report ? oracle_report(c.report) : differs(name)));
    EXPECT_EQ(dump_all_but_sequences(euls.target()), target_before)
        << "the replaced workbook and its share stay";
  }

  process_result r = copy("load", {});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading), inserting(5000) + to_blake);
  if (c.row_stays) {
    EXPECT_EQ(euls.target().scalar("select count(*) from EUL4_DOCUMENTS where DOC_ID >= 1000"),
              "1");
    EXPECT_FALSE(stored("Sales_NEW") == document &&
                 euls.target().scalar("select DOC_LENGTH from EUL4_DOCUMENTS where DOC_ID >= "
                                      "1000") == "5000")
        << "the target kept what it made of the copy";
  }
}

INSTANTIATE_TEST_SUITE_P(
    VerifyFixture, verify_rewrites,
    ::testing::Values(
        rewrite_case{"SameLengthOtherBytes",
                     "UPDATE EUL4_DOCUMENTS SET DOC_DOCUMENT = zeroblob(length(DOC_DOCUMENT)) "
                     "WHERE DOC_ID = NEW.DOC_ID",
                     true},
        rewrite_case{"OneByteShorter",
                     "UPDATE EUL4_DOCUMENTS SET DOC_DOCUMENT = substr(DOC_DOCUMENT, 1, "
                     "length(DOC_DOCUMENT) - 1) WHERE DOC_ID = NEW.DOC_ID",
                     true},
        rewrite_case{"OneByteLonger",
                     "UPDATE EUL4_DOCUMENTS SET DOC_DOCUMENT = CAST(DOC_DOCUMENT || X'00' AS "
                     "BLOB) WHERE DOC_ID = NEW.DOC_ID",
                     true},
        rewrite_case{"Null",
                     "UPDATE EUL4_DOCUMENTS SET DOC_DOCUMENT = NULL WHERE DOC_ID = NEW.DOC_ID",
                     true},
        rewrite_case{"Removed", "DELETE FROM EUL4_DOCUMENTS WHERE DOC_ID = NEW.DOC_ID", false},
        // The bytes stay, but a dump of the copy would read the length the row gives.
        rewrite_case{"LengthSaysOtherwise",
                     "UPDATE EUL4_DOCUMENTS SET DOC_LENGTH = 2 WHERE DOC_ID = NEW.DOC_ID", true},
        rewrite_case{"NoLength",
                     "UPDATE EUL4_DOCUMENTS SET DOC_LENGTH = NULL WHERE DOC_ID = NEW.DOC_ID", true},
        rewrite_case{"LengthPast32Bits",
                     "UPDATE EUL4_DOCUMENTS SET DOC_LENGTH = 4294972296 WHERE DOC_ID = NEW.DOC_ID",
                     true},
        rewrite_case{"MovedToAnotherId",
                     "UPDATE EUL4_DOCUMENTS SET DOC_ID = NEW.DOC_ID + 100000 WHERE DOC_ID = "
                     "NEW.DOC_ID",
                     false}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace eulcp::testing
