// Runs held at a point by a lock that the test holds, while the test writes or interrupts: a set
// copies one state of its source, and a commit once sent is no longer undone.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "background_run_posix.h"
#include "test_support.h"

namespace eulcp::testing {
namespace {

using namespace std::chrono_literals;
using rows = std::vector<std::vector<std::string>>;

// SCOTT's Kings, Budget and Sales in a source that others write to as they please (WAL).
struct written_source {
  written_source() {
    eul_file& s = euls.source();
    s.scalar("PRAGMA journal_mode=WAL");
    s.add_user(1, "SCOTT");
    s.add_v4_document(10, "Kings", 1, "kings");
    s.add_v4_document(11, "Budget", 1, "old budget");
    s.add_v4_document(12, "Sales", 1, "sales");
    euls.target().add_user(7, "SCOTT");
  }
  std::vector<std::string> both() const {
    return {"fromuser=" + sqlite_connect_text("s", "pw", "src.db"),
            "touser=" + sqlite_connect_text("t", "pw", "dst.db"), "action=both", "-all"};
  }
  process_options options() const {
    process_options o;
    o.working_directory = euls.folder();
    return o;
  }
  eul_pair euls{eul_version::v4};
};

// The target is locked until the test has written the source: the run has read the set's list by
// then and not yet one workbook. Whatever it copies is the state before that write, whole.
TEST(SetOneState, AWriterBetweenTheListAndTheReadsChangesNothingOfTheSet) {
  written_source w;
  eul_file& t = w.euls.target();
  t.exec("BEGIN EXCLUSIVE");
  background_run run(w.both(), w.options());
  std::this_thread::sleep_for(400ms);  // listed, and waiting for the target
  w.euls.source().exec(
      "delete from EUL4_DOCUMENTS where DOC_ID = 10;"
      "update EUL4_DOCUMENTS set DOC_DOCUMENT = cast('new budget' as blob) where DOC_ID = 11;"
      "insert into EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_EU_ID, DOC_LENGTH, DOC_DOCUMENT) values "
      "(13, 'Later', 1, 5, cast('later' as blob))");
  t.exec("ROLLBACK");
  process_result r = run.wait();
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(r.out.ends_with("3 workbooks copied\n")) << r.out;
  EXPECT_EQ(t.rows("select DOC_NAME, cast(DOC_DOCUMENT as text) from EUL4_DOCUMENTS order by "
                   "DOC_ID"),
            (rows{{"Budget_NEW", "old budget"}, {"Kings_NEW", "kings"}, {"Sales_NEW", "sales"}}));
}

// Whether a writer of `db` waits to commit: it then keeps new readers out. Asked from another
// process, since the locks of one process do not keep its own connections apart.
bool commit_waits(const std::filesystem::path& db) {
  std::string probe = "sqlite3 -readonly '" + db.string() +
                      "' 'select count(*) from sqlite_master' >/dev/null 2>&1";
  return std::system(probe.c_str()) != 0;
}

// A reader of the target holds the run at its commit; the interrupt comes while it waits there.
// The reader begins once the run is in its last, slow insert, so that nothing before the commit
// waits for it.
TEST(CommitSent, AnInterruptNoLongerUndoesIt) {
  struct run_case {
    const char* what;
    bool single;
    std::string ends;
  };
  for (const run_case& c : {
           run_case{"a set", false,
                    "Copied Sales of SCOTT to Sales_NEW of SCOTT: 5 bytes\n3 workbooks copied\n"},
           run_case{"a single copy", true,
                    "Inserting discoverer worksheet of 5 bytes\n\nConnected to EUL for UPLOAD as "
                    "user: t\n\n"},
       }) {
    SCOPED_TRACE(c.what);
    written_source w;
    eul_file& t = w.euls.target();
    t.exec(
        "CREATE TABLE SLOW (X); WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N "
        "WHERE I < 300) INSERT INTO SLOW SELECT I FROM N;"
        "CREATE TRIGGER SLOW_SALES AFTER INSERT ON EUL4_DOCUMENTS WHEN NEW.DOC_NAME = 'Sales_NEW' "
        "BEGIN SELECT count(*) FROM SLOW A, SLOW B, SLOW C; END");
    std::vector<std::string> args = w.both();
    if (c.single) {
      args.pop_back();
      args.insert(args.end(), {"workbook=Sales", "fromschema=SCOTT", "toschema=SCOTT", "file=wb"});
    }
    background_run run(args, w.options());
    // The journal comes with the first change; the slow insert follows the id at once.
    for (int i = 0; i < 5000 && !std::filesystem::exists(w.euls / "dst.db-journal"); ++i)
      std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(std::filesystem::exists(w.euls / "dst.db-journal"));
    std::this_thread::sleep_for(100ms);
    t.exec("BEGIN");
    t.scalar("select count(*) from DUAL");  // a read lock until the test ends it
    // Past the slow insert, waiting at the commit.
    for (int i = 0; i < 3000 && !commit_waits(w.euls / "dst.db"); ++i)
      std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(commit_waits(w.euls / "dst.db"));
    run.send(SIGINT);
    std::this_thread::sleep_for(300ms);
    t.exec("COMMIT");
    process_result r = run.wait();
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.ends_with(c.ends)) << r.out;
    EXPECT_EQ(t.scalar("select count(*) from EUL4_DOCUMENTS where DOC_NAME = 'Sales_NEW'"), "1");
  }
}

}  // namespace
}  // namespace eulcp::testing
