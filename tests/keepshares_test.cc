// -replace -keepshares run as a process: the shares of the replaced workbooks move to the copy,
// one per user, in one transaction.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

using rows = std::vector<std::vector<std::string>>;

constexpr std::string_view loading = "\nLoading Worksheet\n\n";
const std::string inserting = "Inserting discoverer worksheet of 4097 bytes\n";
const std::string to_blake = "\nConnected to EUL for UPLOAD as user: blake\n\n";
constexpr const char* shares_sql =
    "select AP_ID, AP_EU_ID, GD_DOC_ID, AP_PRIV_LEVEL from EUL4_ACCESS_PRIVS order by AP_ID";
constexpr const char* documents_sql =
    "select DOC_ID, DOC_NAME, DOC_EU_ID from EUL4_DOCUMENTS order by DOC_ID";

// In the target, BLAKE's and KING's workbooks named Sales, which -replace takes: BLAKE's shared
// with users 30 and 31, KING's with 31 and 32 and once with no user. BLAKE's SALES and KING's
// Other are shared too and must not be touched. The copy gets the source's next id, 1000.
class keepshares_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    euls.source().add_user(1, "SCOTT");
    euls.source().add_v4_document(10, "Sales", 1, "source sales");
    eul_file& t = euls.target();
    t.add_user(7, "BLAKE");
    t.add_user(8, "KING");
    t.add_v4_document(20, "Sales", 7, "blake sales");
    t.add_v4_document(21, "Sales", 8, "king sales");
    t.add_v4_document(22, "SALES", 7, "blake upper sales");
    t.add_v4_document(23, "Other", 8, "king other");
    struct share {
      int ap_id;
      std::optional<int> user;
      int doc_id;
    };
    for (const share& s : {share{100, 30, 20},
                           {101, 31, 20},
                           {102, 31, 21},
                           {103, 32, 21},
                           {104, std::nullopt, 21},
                           {105, 31, 22},
                           {106, 30, 23}})
      t.run(
          "insert into EUL4_ACCESS_PRIVS (AP_ID, AP_EU_ID, GD_DOC_ID, AP_PRIV_LEVEL) "
          "values (?1, ?2, ?3, ?1 - 90)",
          {integer(s.ap_id), s.user ? integer(*s.user) : null_value(), integer(s.doc_id)});
    write_file(euls / "wb", every_byte_value(4097));
  }

  process_result load(const std::vector<std::string>& extra) {
    std::vector<std::string> args{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                  "touser=" + sqlite_connect_text("blake", "pw", "dst.db"),
                                  "workbook=Sales",
                                  "toschema=blake",
                                  "file=wb",
                                  "action=load",
                                  "-replace",
                                  "-keepshares"};
    args.insert(args.end(), extra.begin(), extra.end());
    return euls.run(args);
  }

  eul_pair euls{eul_version::v4};
};

class keepshares_moves : public keepshares_fixture, public ::testing::WithParamInterface<bool> {};

TEST_P(keepshares_moves, TheSharesToTheCopyOncePerUser) {
  bool verify = GetParam();
  process_result r =
      load(verify ? std::vector<std::string>{"-verify"} : std::vector<std::string>{});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading),
            inserting + to_blake + (verify ? "Verified 4097 bytes of Sales\n" : ""));
  EXPECT_EQ(euls.target().rows(documents_sql),
            (rows{{"22", "SALES", "7"}, {"23", "Other", "8"}, {"1000", "Sales", "7"}}));
  // 102 repeated user 31 and went; the row without a user moved as it was; each moved row keeps
  // its other columns.
  EXPECT_EQ(euls.target().rows(shares_sql), (rows{{"100", "30", "1000", "10"},
                                                  {"101", "31", "1000", "11"},
                                                  {"103", "32", "1000", "13"},
                                                  {"104", "NULL", "1000", "14"},
                                                  {"105", "31", "22", "15"},
                                                  {"106", "30", "23", "16"}}));
  EXPECT_TRUE(euls.target().blob("select DOC_DOCUMENT from EUL4_DOCUMENTS where DOC_ID = 1000") ==
              every_byte_value(4097));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutVerify, keepshares_moves, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Verified" : "Plain"; });

TEST_F(keepshares_fixture, WithoutWorkbooksToReplaceTheCopyStandsAlone) {
  euls.target().exec("delete from EUL4_DOCUMENTS where DOC_NAME = 'Sales'");
  process_result r = load({});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(euls.target().rows(documents_sql),
            (rows{{"22", "SALES", "7"}, {"23", "Other", "8"}, {"1000", "Sales", "7"}}));
  EXPECT_EQ(euls.target().scalar("select count(*) from EUL4_ACCESS_PRIVS where GD_DOC_ID = 1000"),
            "0");
}

// Whichever step is refused, the copy, the moved shares and the deletes all go back.
TEST_F(keepshares_fixture, ARefusedStepRollsEverythingBack) {
  struct refusal {
    const char* trigger;
    const char* message;
  };
  for (const refusal& c : {
           refusal{"BEFORE DELETE ON EUL4_DOCUMENTS", "replaced workbooks stay"},
           refusal{"BEFORE UPDATE ON EUL4_ACCESS_PRIVS", "shares stay where they are"},
           refusal{"BEFORE DELETE ON EUL4_ACCESS_PRIVS", "no share is removed"},
       }) {
    SCOPED_TRACE(c.trigger);
    euls.target().exec(std::string("CREATE TRIGGER refuse ") + c.trigger +
                       " BEGIN SELECT RAISE(ABORT, '" + c.message + "'); END");
    std::string target_before = dump_all_but_sequences(euls.target());
    std::string source_before = dump_all_but_sequences(euls.source());
    process_result r = load({});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(text_after(r.out, loading), inserting + to_blake + oracle_report(c.message));
    EXPECT_EQ(dump_all_but_sequences(euls.target()), target_before);
    EXPECT_EQ(dump_all_but_sequences(euls.source()), source_before);
    euls.target().exec("DROP TRIGGER refuse");
  }
}

}  // namespace
}  // namespace eulcp::testing
