// A change that a trigger drops without a word (RAISE(IGNORE)) is noticed for every statement
// kind a copy sends, not only its insert: the DELETEs and the UPDATE of -replace and -keepshares
// and the share INSERTs of -copyshares. The copy is refused and nothing of the run is kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

const std::string rolled_back = "The run was rolled back: no workbook was copied\n";

// SCOTT's Sales in the source, shared with ALLEN. In the target SCOTT holds two workbooks named
// Sales, both shared with allen (so that one of allen's shares is dropped as the copy takes them)
// and the first with ford too.
struct two_replaced {
  two_replaced() {
    eul_file& s = euls.source();
    s.add_user(1, "SCOTT");
    s.add_user(3, "ALLEN");
    s.add_v4_document(10, "Sales", 1, "source sales");
    s.exec(
        "insert into EUL4_ACCESS_PRIVS (AP_ID, AP_TYPE, AP_EU_ID, GD_DOC_ID, AP_PRIV_LEVEL) values "
        "(50, 'GD', 3, 10, 1)");
    eul_file& t = euls.target();
    t.add_user(7, "SCOTT");
    t.add_user(30, "allen");
    t.add_user(31, "ford");
    t.add_v4_document(20, "Sales", 7, "older sales");
    t.add_v4_document(21, "Sales", 7, "oldest sales");
    t.exec(
        "insert into EUL4_ACCESS_PRIVS (AP_ID, AP_TYPE, AP_EU_ID, GD_DOC_ID, AP_PRIV_LEVEL) values "
        "(60, 'GD', 30, 20, 1), (61, 'GD', 31, 20, 1), (62, 'GD', 30, 21, 2)");
    t.exec("update EUL_SEQUENCES set NEXT_VALUE = 9000");
    write_file(euls / "wb", "source sales");
  }
  eul_pair euls{eul_version::v4};
};

struct dropped_change {
  const char* what;
  const char* trigger;  // on the target
  std::vector<std::string> options;
  const char* copy;  // the copy's name, which the refusal gives
};

TEST(DroppedChanges, EachIsRefusedAndTheRunRolledBack) {
  const std::string source = "fromuser=" + sqlite_connect_text("scott", "pw", "src.db");
  const std::string target = "touser=" + sqlite_connect_text("blake", "pw", "dst.db");
  const dropped_change changes[] = {
      {"the replaced workbooks' delete",
       "BEFORE DELETE ON EUL4_DOCUMENTS BEGIN SELECT RAISE(IGNORE); END",
       {"-replace"},
       "Sales"},
      {"the replaced workbooks' shares' delete",
       "BEFORE DELETE ON EUL4_ACCESS_PRIVS BEGIN SELECT RAISE(IGNORE); END",
       {"-replace"},
       "Sales"},
      {"the move of the kept shares",
       "BEFORE UPDATE ON EUL4_ACCESS_PRIVS BEGIN SELECT RAISE(IGNORE); END",
       {"-replace", "-keepshares"},
       "Sales"},
      {"the delete of a kept share given twice",
       "BEFORE DELETE ON EUL4_ACCESS_PRIVS BEGIN SELECT RAISE(IGNORE); END",
       {"-replace", "-keepshares"},
       "Sales"},
      {"the delete of the workbooks whose shares were kept",
       "BEFORE DELETE ON EUL4_DOCUMENTS BEGIN SELECT RAISE(IGNORE); END",
       {"-replace", "-keepshares"},
       "Sales"},
      {"a copied share's insert",
       "BEFORE INSERT ON EUL4_ACCESS_PRIVS BEGIN SELECT RAISE(IGNORE); END",
       {"-copyshares"},
       "Sales_NEW"},
  };
  for (const dropped_change& c : changes) {
    for (bool set : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (set ? " in a set" : " of a single copy"));
      two_replaced f;
      eul_file& t = f.euls.target();
      t.exec(std::string("CREATE TRIGGER drop_it ") + c.trigger);
      const std::string before = dump_all_but_sequences(t);
      std::vector<std::string> args{source, target};
      if (set) {
        args.insert(args.end(), {"action=both", "-all"});
      } else {
        args.insert(args.end(), {"action=load", "workbook=Sales", "toschema=SCOTT", "file=wb"});
      }
      args.insert(args.end(), c.options.begin(), c.options.end());
      process_result r = f.euls.run(args);
      EXPECT_EQ(r.status, 1) << r.out;
      const std::string refused = std::string("The target EUL refused a change to ") + c.copy +
                                  ": a trigger or rule kept it\n";
      std::string out = after_banner(r.out);
      EXPECT_TRUE(
          out.ends_with(refused + (set ? "In workbook Sales of SCOTT\n" + rolled_back : "")))
          << r.out;
      EXPECT_EQ(dump_all_but_sequences(t), before);
    }
  }
}

// The checks find nothing to refuse in a copy whose changes were all made.
TEST(DroppedChanges, NoneWhenEveryChangeWasMade) {
  two_replaced f;
  process_result r = f.euls.run({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                 "touser=" + sqlite_connect_text("blake", "pw", "dst.db"),
                                 "action=both", "-all", "-replace", "-keepshares", "-copyshares"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(f.euls.target().rows("select AP_EU_ID, GD_DOC_ID from EUL4_ACCESS_PRIVS order by 1"),
            (std::vector<std::vector<std::string>>{{"30", "9000"}, {"31", "9000"}}));
}

}  // namespace
}  // namespace eulcp::testing
