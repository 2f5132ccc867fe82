// Names from an EUL or a folder in every message as the list shows them: a workbook, owner or
// grantee whose name holds an escape sequence, a line break, a C1 control or bytes of no UTF-8
// character reaches the terminal with '?' in their place, and a workbook without owner says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

// Retitles the terminal, clears it, breaks the line, and a C1 CSI and a stray byte.
const std::string evil_name = "Clear\x1b[2J\nNext\xc2\x9b\xff";
const std::string evil_shown = "Clear?[2J?Next??";
const std::string evil_owner = "EV\x1b]0;owned\x07IL";
const std::string evil_owner_shown = "EV?]0;owned?IL";
const std::string evil_grantee = "G\rX\x7f";
const std::string evil_grantee_shown = "G?X?";
// A target user whose own spelling holds an escape sequence and a C1 control.
const std::string evil_target = "Tgt\x1b[2J\xc2\x9b";
const std::string evil_target_typed = "TGT\x1b[2J\xc2\x9b";
const std::string evil_target_shown = "Tgt?[2J?";

// What nothing shown may hold: a control character but the line ends, a C1 control, a byte of
// no UTF-8 character.
std::string unsafe_in(const std::string& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto b = static_cast<unsigned char>(out[i]);
    if ((b < 0x20 && b != '\n') || b == 0x7f || b >= 0xf5 || b == 0xc0 || b == 0xc1)
      return "byte " + std::to_string(b) + " at " + std::to_string(i);
    if (b == 0xc2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) < 0xa0)
      return "a C1 control at " + std::to_string(i);
  }
  return "";
}

struct evil_euls {
  evil_euls() {
    eul_file& s = euls.source();
    s.add_user(1, "SCOTT");
    s.add_user(2, evil_owner);
    s.add_user(5, evil_grantee);
    s.add_v4_document(10, evil_name, 1, "evil");
    s.add_v4_document(11, "Budget", 2, "budget");
    s.add_v4_document(12, "Orphan", 99, "orphan");  // its owner is gone
    s.exec(
        "insert into EUL4_ACCESS_PRIVS (AP_ID, AP_TYPE, AP_EU_ID, GD_DOC_ID, AP_PRIV_LEVEL) values "
        "(50, 'GD', 5, 10, 1)");
    euls.target().add_user(7, "SCOTT");
    euls.target().add_user(8, evil_target);
  }
  process_result run(std::string_view action, const std::vector<std::string>& extra) const {
    std::vector<std::string> a{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                               "touser=" + sqlite_connect_text("blake", "pw", "dst.db"),
                               "action=" + std::string(action), "-all"};
    a.insert(a.end(), extra.begin(), extra.end());
    return euls.run(a);
  }
  eul_pair euls{eul_version::v4};
};

TEST(MessageNames, AreShownAsTheListShowsThemInEveryMessage) {
  struct run_case {
    const char* what;
    std::string action;
    std::vector<std::string> extra;
    bool twin;  // a second workbook of the evil name, of the evil owner
    int status;
    std::vector<std::string> shown;  // each begins a line of the output
  };
  for (const run_case& c : {
           run_case{
               "a set's dump",
               "dump",
               {"file=out"},
               false,
               0,
               {"Dumped Budget of " + evil_owner_shown + ": 6 bytes to ",
                "Dumped " + evil_shown + " of SCOTT: 4 bytes to " + system_path("SCOTT/"),
                "Dumped Orphan of (no owner): 6 bytes to " + system_path("%00/Orphan.dis") + "\n"}},
           run_case{
               "copies, verified, shared",
               "both",
               {"toschema=SCOTT", "-verify", "-copyshares"},
               false,
               0,
               {"Verified 4 bytes of " + evil_shown + "_NEW\n",
                "Copied " + evil_shown + " of SCOTT to " + evil_shown + "_NEW of SCOTT: 4 bytes\n",
                "Not shared with " + evil_grantee_shown +
                    ": no such user or role in the target EUL\n",
                "Copied Budget of " + evil_owner_shown + " to Budget_NEW of SCOTT: 6 bytes\n",
                "Copied Orphan of (no owner) to Orphan_NEW of SCOTT: 6 bytes\n"}},
           run_case{"a copy's owner as the target spells it",
                    "both",
                    {"workbook=Budget", "toschema=" + evil_target_typed},
                    false,
                    0,
                    {"Copied Budget of " + evil_owner_shown + " to Budget_NEW of " +
                     evil_target_shown + ": 6 bytes\n"}},
           run_case{"refusals",
                    "both",
                    {},
                    false,
                    1,
                    {"Workbook Orphan has no owner: give toschema=\n",
                     "Owner " + evil_owner_shown + " not found in the target EUL\n"}},
           run_case{"two copies of one name",
                    "both",
                    {"toschema=SCOTT", "-replace", "-keepshares"},
                    true,
                    1,
                    {"Workbooks named " + evil_shown +
                     " are more than one in the set: -keepshares cannot tell which keeps the "
                     "shares\n"}},
       }) {
    SCOPED_TRACE(c.what);
    evil_euls fresh;
    if (c.twin) fresh.euls.source().add_v4_document(13, evil_name, 2, "twin");
    process_result r = fresh.run(c.action, c.extra);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_EQ(unsafe_in(r.out), "") << r.out;
    for (const std::string& line : c.shown)
      EXPECT_NE(r.out.find("\n" + line), std::string::npos) << line << "\n" << r.out;
  }
}

// A hand-made manifest names a file with an escape sequence and a line break in it: the refusal
// shows it with '?', on one line.
TEST(MessageNames, OfAFolderAreShownAsTheListShowsThem) {
  eul_pair euls{eul_version::v4};
  euls.source().add_user(1, "SCOTT");
  euls.source().add_v4_document(10, "Sales", 1, "sales");
  euls.target().add_user(7, "SCOTT");
  std::string from = "fromuser=" + sqlite_connect_text("scott", "pw", "src.db");
  ASSERT_EQ(euls.run({from, "action=dump", "-all", "file=out"}).status, 0);
  std::string manifest = read_file(euls / "out/workbooks.csv");
  std::size_t at = manifest.find("SCOTT/Sales.dis");
  ASSERT_NE(at, std::string::npos) << manifest;
  manifest.replace(at, std::string("SCOTT/Sales.dis").size(), "\"SCOTT/Sa\x1b[2J\nles.dis\"");
  write_file(euls / "out/workbooks.csv", manifest);
  process_result r = euls.run({from, "touser=" + sqlite_connect_text("blake", "pw", "dst.db"),
                               "action=load", "-all", "file=out"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(unsafe_in(r.out), "") << r.out;
  EXPECT_NE(r.out.find("SCOTT/Sa?[2J?les.dis"), std::string::npos) << r.out;
}

// A workbook passed over for want of a document, and one too large for a set, are named safely.
TEST(MessageNames, OfWorkbooksASetPassesOverOrRefuses) {
  evil_euls e;
  e.euls.source().exec("update EUL4_DOCUMENTS set DOC_DOCUMENT = x'' where DOC_ID = 11");
  process_result skipped = e.run("dump", {"file=out"});
  EXPECT_EQ(skipped.status, 0) << skipped.out;
  EXPECT_EQ(unsafe_in(skipped.out), "") << skipped.out;
  EXPECT_NE(skipped.out.find("\nSkipped Budget of " + evil_owner_shown +
                             ": the workbook holds no document\n"),
            std::string::npos)
      << skipped.out;
  // A folder whose record of Budget says it is longer than the target holds.
  e.euls.source().exec("update EUL4_DOCUMENTS set DOC_DOCUMENT = 'budget' where DOC_ID = 11");
  ASSERT_EQ(e.run("dump", {"file=big"}).status, 0);
  const std::filesystem::path manifest = e.euls / "big" / "workbooks.csv";
  std::string text = read_file(manifest);
  std::size_t record = text.find(",Budget,6,");
  ASSERT_NE(record, std::string::npos) << text;
  text.replace(record, 10, ",Budget,1000000001,");
  write_file(manifest, text);
  const std::size_t line = text.rfind('\n', record) + 1;
  std::string file = text.substr(line, text.find(',', line) - line);
  std::filesystem::resize_file(e.euls / "big" / utf8_path(file), 1'000'000'001);
  process_result refused = e.euls.run({"fromuser=" + sqlite_connect_text("blake", "pw", "dst.db"),
                                       "file=big", "action=load", "-all", "toschema=SCOTT"});
  EXPECT_EQ(refused.status, 1) << refused.out;
  EXPECT_EQ(unsafe_in(refused.out), "") << refused.out;
  EXPECT_NE(refused.out.find("\nWorkbook Budget of " + evil_owner_shown +
                             " is larger than 1000000000 bytes\n"),
            std::string::npos)
      << refused.out;
}

}  // namespace
}  // namespace eulcp::testing
