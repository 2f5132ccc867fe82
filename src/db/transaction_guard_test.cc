/*
 * Runs transaction_guard on a real runtime whose sessions are fakes that write each commit and
 * rollback, with their own name, to a shared log. The fixture connects a source and then a target,
 * and the tests compare the whole log, so an extra or misdirected call fails as surely as a
 * missing one. Guards live in inner scopes, so that their destructors have run before the log is
 * read.
 */
#include "db/transaction_guard.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace eulcp {
namespace {

// A session that only says what it was asked to end, named by the connect text that opened it.
class ending_session : public session {
 public:
  // The log and the flag are held by reference: a test can set rollback_fails after the sessions
  // are open and still change their answers.
  ending_session(std::string name, std::vector<std::string>& log, bool& rollback_fails)
      : name_(std::move(name)), log_(log), rollback_fails_(rollback_fails) {}
  db_status select_into(const sql_shape&, std::span<const host_variable>) override {
    return db_ok();
  }
  db_status select_rows(const sql_shape&, std::span<const host_variable>,
                        const row_visitor&) override {
    return db_ok();
  }
  db_status execute(const sql_shape&, std::span<const host_variable>) override { return db_ok(); }
  db_status commit() override {
    log_.push_back("commit " + name_);
    return db_ok();
  }
  db_status rollback() override {
    // Logged before the answer is chosen, so a rollback that fails still counts as sent.
    log_.push_back("rollback " + name_);
    return rollback_fails_ ? db_status{-3135, "ORA-03135: connection lost contact"} : db_ok();
  }
  db_status begin_reading() override { return db_ok(); }
  db_status end_reading() override { return db_ok(); }
  std::int64_t document_limit() override { return longest_document; }
  void interrupt() override {}

 private:
  std::string name_;
  std::vector<std::string>& log_;
  bool& rollback_fails_;
};

// A source session and a target session, the target current, as in a load with touser=.
class transaction_guard_test : public ::testing::Test {
 protected:
  // The order matters: the source, connected first, is session 0, which a test selects by that
  // number, and the target, connected last, stays current. A failed ASSERT here keeps the test
  // body from running.
  void SetUp() override {
    logon source;
    ASSERT_TRUE(source.connect_string.assign("source"));
    ASSERT_FALSE(run(rt, statements::source_connect, source).failed());
    logon target_logon;
    ASSERT_TRUE(target_logon.connect_string.assign("target"));
    ASSERT_FALSE(run(rt, statements::target_connect, target_logon).failed());
    target = rt.current_session();
  }

  // Declared before rt, and so destroyed after it: the sessions opened through rt refer to log and
  // rollback_fails.
  std::vector<std::string> log;
  bool rollback_fails = false;
  runtime rt{[this](std::string_view text, db_status&) -> std::unique_ptr<session> {
    return std::make_unique<ending_session>(std::string(text), log, rollback_fails);
  }};
  std::size_t target = 0;
};

TEST_F(transaction_guard_test, AChangeLeftOpenIsRolledBackWhereItWentOut) {
  {
    transaction_guard change(rt);
    change.changing();
    ASSERT_TRUE(rt.use_session(0));  // the source is current when the scope ends
  }
  // changing() noted the target's number, and the destructor switches back to it before rolling
  // back. Without that switch the log would say "rollback source".
  EXPECT_EQ(log, (std::vector<std::string>{"rollback target"}));
}

TEST_F(transaction_guard_test, AnExceptionPassingThroughRollsTheChangeBack) {
  try {
    // Declared inside the try block, so unwinding destroys the guard before the handler is
    // entered.
    transaction_guard change(rt);
    change.changing();
    throw std::runtime_error("on its way to the boundary");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(log, (std::vector<std::string>{"rollback target"}));
}

// What it sends, and what its destructor adds, for each way a guard ends.
TEST_F(transaction_guard_test, EndsOnceAndTheDestructorAddsNothingAfterAnEnd) {
  struct end_case {
    const char* name;
    bool change;
    int end;  // 0 none, 1 commit, 2 rollback
    std::vector<std::string> sent;
  };
  // The last case shows that roll_back() sends its statement even when changing() was never
  // called; only the destructor looks at that.
  for (const end_case& c : {
           end_case{"nothing changed", false, 0, {}},
           end_case{"committed", true, 1, {"commit target"}},
           end_case{"rolled back", true, 2, {"rollback target"}},
           end_case{"rolled back before any change", false, 2, {"rollback target"}},
       }) {
    // The cases share one runtime and one log, so what the previous case sent must go first.
    log.clear();
    {
      transaction_guard change(rt);
      if (c.change) change.changing();
      if (c.end == 1) {
        EXPECT_FALSE(change.commit(statements::commit_load).failed()) << c.name;
      } else if (c.end == 2) {
        EXPECT_FALSE(change.roll_back().failed()) << c.name;
      }
      // Read while the guard is still alive, so it shows what the explicit call did, before the
      // destructor adds anything.
      EXPECT_EQ(change.ended(), c.end != 0) << c.name;
    }
    EXPECT_EQ(log, c.sent) << c.name;
  }
}

// The answer comes back so that the run stops before anything else runs on any session.
TEST_F(transaction_guard_test, AFailedRollbackIsToldAndNotRepeated) {
  rollback_fails = true;
  {
    transaction_guard change(rt);
    change.changing();
    // roll_back() marks the work ended even when it fails. The destructor then returns at once,
    // which is why the log below holds one entry and not two.
    statement_result result = change.roll_back();
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.status.code, -3135);
    EXPECT_TRUE(change.rollback_failed());
  }
  EXPECT_EQ(log, (std::vector<std::string>{"rollback target"}));
}

// Here the destructor makes the only attempt and drops the failed result. An exception leaving it
// would terminate the program, so reaching the log check is part of the proof.
TEST_F(transaction_guard_test, AFailedRollbackInTheDestructorThrowsNothing) {
  rollback_fails = true;
  {
    transaction_guard change(rt);
    change.changing();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"rollback target"}));
}

}  // namespace
}  // namespace eulcp
