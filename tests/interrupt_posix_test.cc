// Runs interrupted by SIGINT, SIGTERM or SIGHUP, or killed outright: every EUL as it was or with
// the whole copy, the file at file= empty or whole, and an interrupted run says so and ends with
// 128 + the signal.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "background_run_posix.h"
#include "oracle_standin.h"
#include "test_support.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string interrupted = "Interrupted\n";

std::vector<std::string> hidden_files(const fs::path& folder) {
  std::vector<std::string> hidden;
  for (const std::string& name : names_in(folder))
    if (name.starts_with(".") && name.find(".eulcp-") != std::string::npos) hidden.push_back(name);
  return hidden;
}

// SCOTT's Sales in the source, BLAKE in the target; the program runs in their folder.
struct copy_setup {
  eul_pair euls{eul_version::v4};

  explicit copy_setup(std::string_view document = "the document") {
    euls.source().add_user(1, "SCOTT");
    euls.source().add_v4_document(10, "Sales", 1, document);
    euls.target().add_user(7, "BLAKE");
    write_file(euls / "in", document);
  }
  std::vector<std::string> dump(const std::string& file = "out") const {
    return {"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"), "workbook=Sales",
            "toschema=SCOTT", "file=" + file, "action=dump"};
  }
  std::vector<std::string> load() const {
    return {"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
            "touser=" + sqlite_connect_text("blake", "pw", "dst.db"),
            "workbook=Sales",
            "toschema=BLAKE",
            "file=in",
            "action=load"};
  }
  process_options options() const {
    process_options o;
    o.working_directory = euls.folder();
    return o;
  }
};

// ---- Interrupted while waiting: on a lock another connection holds, or on a pipe's reader.

struct waiting_case {
  const char* name;
  bool load;
  const char* lock_source;  // the statement the test's own connection holds the lock with
  const char* lock_target;
  bool into_unread_pipe;
};

void PrintTo(const waiting_case& c, std::ostream* os) {
  *os << c.name;
}

const waiting_case waiting_cases[] = {
    {"DumpWaitingForTheSource", false, "BEGIN EXCLUSIVE", nullptr, false},
    {"LoadWaitingForTheTarget", true, nullptr, "BEGIN EXCLUSIVE", false},
    {"LoadWaitingToInsert", true, nullptr, "BEGIN IMMEDIATE", false},
    {"DumpWaitingForAReader", false, nullptr, nullptr, true},
};

class InterruptedWhileWaiting : public ::testing::TestWithParam<std::tuple<waiting_case, int>> {};

TEST_P(InterruptedWhileWaiting, EndsAtOnceAndLeavesEverythingAsItWas) {
  auto [c, signal_number] = GetParam();
  copy_setup setup;
  eul_file& source = setup.euls.source();
  eul_file& target = setup.euls.target();
  std::string source_before = dump_all_but_sequences(source);
  std::string target_before = target.dump_all();
  if (c.into_unread_pipe) {
    ASSERT_EQ(::mkfifo((setup.euls / "out").c_str(), 0600), 0);
  }
  std::vector<std::string> names_before = names_in(setup.euls.folder());
  if (c.lock_source) source.exec(c.lock_source);
  if (c.lock_target) target.exec(c.lock_target);

  background_run run(c.load ? setup.load() : setup.dump(), setup.options());
  std::this_thread::sleep_for(400ms);  // into the wait
  run.send(signal_number);
  process_result r = run.wait();
  std::vector<std::string> names_after = names_in(setup.euls.folder());
  if (c.lock_source) source.exec("ROLLBACK");
  if (c.lock_target) target.exec("ROLLBACK");

  EXPECT_EQ(r.status, 128 + signal_number) << r.out << r.err;
  EXPECT_EQ(r.err, interrupted);
  EXPECT_EQ(r.out.find("ORACLE error"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("The output file"), std::string::npos) << r.out;
  EXPECT_EQ(names_after, names_before);
  EXPECT_EQ(dump_all_but_sequences(source), source_before);
  EXPECT_EQ(target.dump_all(), target_before);
  EXPECT_EQ(source.scalar("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(target.scalar("PRAGMA integrity_check"), "ok");
  // Not a speed goal: a run that sat out the engine's five-second wait would take longer.
  double ms = milliseconds(run.since_signal());
  EXPECT_LT(ms, 4000.0);
  std::cout << c.name << " " << signal_name(signal_number) << ": ended " << ms
            << " ms after the signal\n";
}

INSTANTIATE_TEST_SUITE_P(Cases, InterruptedWhileWaiting,
                         ::testing::Combine(::testing::ValuesIn(waiting_cases),
                                            ::testing::Values(SIGINT, SIGTERM, SIGHUP)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  signal_name(std::get<1>(info.param));
                         });

// ---- A 10,000,000-byte workbook, dumped and loaded again and again, each run interrupted or
// killed after a random short delay.

TEST(InterruptedAtRandom, LosesNothingAndLeavesNoPart) {
  unsigned seed = test_seed();
  std::cout << "seed " << seed << " (EULCP_TEST_SEED=" << seed << " replays it)\n";
  SCOPED_TRACE("EULCP_TEST_SEED=" + std::to_string(seed));
  std::mt19937 pick(seed);
  const std::string document = every_byte_value(10'000'000);
  copy_setup setup(document);
  eul_file& source = setup.euls.source();
  eul_file& target = setup.euls.target();
  std::string source_before = dump_all_but_sequences(source);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGKILL};
  std::uniform_int_distribution<int> which_signal(0, 3);
  // A run takes a few tens of milliseconds: the delays reach every part of it.
  std::uniform_int_distribution<int> delay_us(0, 45000);
  int completed = 0;
  int interrupted_runs = 0;
  int killed = 0;
  int left_behind = 0;

  for (int i = 0; i < 24; ++i) {
    bool load = i % 2 == 1;
    int signal_number = signals[which_signal(pick)];
    auto delay = std::chrono::microseconds(delay_us(pick));
    SCOPED_TRACE("run " + std::to_string(i) + (load ? " load " : " dump ") +
                 signal_name(signal_number) + " after " + std::to_string(delay.count()) + " us");
    background_run run(load ? setup.load() : setup.dump(), setup.options());
    std::this_thread::sleep_for(delay);
    run.send(signal_number);
    process_result r = run.wait();

    if (run.died_of_signal()) {
      ++killed;
      EXPECT_EQ(r.status, 128 + signal_number);
      for (const std::string& name : hidden_files(setup.euls.folder())) {
        ++left_behind;
        fs::remove(setup.euls / name);
      }
    } else if (r.status == 0) {
      ++completed;
      EXPECT_EQ(r.err, "");
    } else {
      ++interrupted_runs;
      EXPECT_EQ(r.status, 128 + signal_number) << r.out << r.err;
      EXPECT_EQ(r.err, interrupted);
    }
    EXPECT_EQ(hidden_files(setup.euls.folder()), std::vector<std::string>{});
    if (!load && fs::exists(setup.euls / "out")) {
      std::uintmax_t size = fs::file_size(setup.euls / "out");
      EXPECT_TRUE(size == 0 ||
                  (size == document.size() && read_file(setup.euls / "out") == document))
          << size << " bytes";
    }
    EXPECT_EQ(target.scalar("PRAGMA quick_check"), "ok");
  }
  std::cout << completed << " runs completed, " << interrupted_runs << " interrupted, " << killed
            << " killed (" << left_behind << " hidden files left by them)\n";

  auto copies = target.rows("select DOC_ID, DOC_DEVELOPER_KEY, DOC_LENGTH from EUL4_DOCUMENTS");
  std::set<std::string> ids;
  for (const auto& copy : copies) {
    EXPECT_TRUE(ids.insert(copy[0]).second) << "id " << copy[0] << " twice";
    EXPECT_EQ(copy[1], copy[0]);
    EXPECT_EQ(copy[2], "10000000");
    EXPECT_TRUE(target.blob("select DOC_DOCUMENT from EUL4_DOCUMENTS where DOC_ID = " + copy[0]) ==
                document)
        << "copy " << copy[0] << " is not whole";
  }
  EXPECT_EQ(dump_all_but_sequences(source), source_before);
  EXPECT_EQ(source.scalar("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(target.scalar("PRAGMA integrity_check"), "ok");
}

// ---- The Oracle engine: a call that blocks is broken, the work rolled back.

struct oracle_case {
  const char* name;
  const char* script;
  bool load;
  bool verify = false;
};

void PrintTo(const oracle_case& c, std::ostream* os) {
  *os << c.name;
}

const std::string v4_row =
    "when select DOC_ID\nrow\nint 41\ntext Sales\ntext KEY\nint 4\nint 3\ntext type\nint 1\n"
    "text ANNA\ntext BERT\nint 9\n"
    "when EUL4_ID_SEQ\nrow\nint 1234\n"
    "when UPPER(EU_USERNAME)\nrow\nint 77\n";

const oracle_case oracle_cases[] = {
    {"LoadBlockedInTheInsert", "when insert into EUL4_DOCUMENTS\nblock\n", true},
    // verify_copy reports a failed read-back itself: the interrupt is still the one report.
    {"VerifyBlockedInTheReadBack", "when where DOC_ID=:b2\nblock\n", true, true},
    {"DumpBlockedInTheFetch",
     "when upper(EU_USERNAME)\nrow\nint 77\nwhen select DOC_LENGTH\nrow\nint 5\ntext t\nint 10\n"
     "when select DOC_DOCUMENT\nblock\n",
     false},
    // A rollback that fails must not let the session's end commit what it left open.
    {"LoadWhoseRollbackFails",
     "when insert into EUL4_DOCUMENTS\nblock\n"
     "when rollback\nerror 3135 ORA-03135: connection lost contact\n",
     true},
};

class InterruptedOracleCall : public ::testing::TestWithParam<oracle_case> {};

TEST_P(InterruptedOracleCall, IsBrokenAndRolledBack) {
  const oracle_case& c = GetParam();
  standin_client client(v4_row + c.script);
  write_file(client / "wb", c.load ? "bytes" : "an older workbook");
  std::vector<std::string> args{"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
                                "file=" + (client / "wb").string(),
                                c.load ? "action=load" : "action=dump"};
  if (c.verify) args.emplace_back("-verify");
  process_options options;
  options.environment = client.environment();

  background_run run(args, options);
  ASSERT_TRUE(wait_until_blocked(client));
  run.send(SIGINT);
  process_result r = run.wait();

  EXPECT_EQ(r.status, 130) << r.out << r.err;
  EXPECT_EQ(r.err, interrupted);
  EXPECT_EQ(r.out.find("ORACLE error"), std::string::npos) << r.out;
  std::vector<std::string> log = client.calls();
  std::vector<std::string> after_block;
  bool blocked = false;
  for (const std::string& line : log) {
    if (blocked) after_block.push_back(line);
    blocked = blocked || line.ends_with(" blocks");
  }
  std::vector<std::string> ending =
      calls_named(after_block, {"OCIStmtExecute", "OCIBreak", "OCIReset", "OCITransCommit",
                                "OCITransRollback", "OCISessionEnd", "OCIServerDetach"});
  // One break, with an error handle of its own (the stand-in refuses the broken call's), and
  // no reset, which is for non-blocking sessions; the blocked call fails after it.
  ASSERT_FALSE(ending.empty());
  EXPECT_EQ(ending.front(), "OCIBreak svc1 err2");
  ending.erase(ending.begin());
  for (const std::string& line : log) EXPECT_EQ(line.find(" refused"), std::string::npos) << line;
  bool rollback_fails = std::string_view(c.script).find("when rollback") != std::string::npos;
  std::vector<std::string> expected{"OCIStmtExecute svc1", "OCITransRollback svc1 err1"};
  if (!rollback_fails) expected.push_back("OCISessionEnd svc1 err1 ses1");
  expected.push_back("OCIServerDetach srv1 err1");
  ASSERT_FALSE(ending.empty());
  EXPECT_TRUE(ending.front().starts_with("OCIStmtExecute svc1 ")) << ending.front();
  ending.front() = "OCIStmtExecute svc1";
  EXPECT_EQ(ending, expected);
  EXPECT_TRUE(has_line_ending(log, "type=1 others_live=0 = 0")) << "handles left";
  if (!c.load) {
    EXPECT_EQ(read_file(client / "wb"), "");
    EXPECT_EQ(hidden_files(client.folder()), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, InterruptedOracleCall, ::testing::ValuesIn(oracle_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A connect cannot be broken: a second Ctrl+C ends the run at once, as one did before.
TEST(InterruptedConnect, EndsAtTheSecondCtrlC) {
  standin_client client("when attach orcl\nblock\n");
  process_options options;
  options.environment = client.environment();
  background_run run({"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
                      "file=" + (client / "wb").string(), "action=dump"},
                     options);
  ASSERT_TRUE(wait_until_blocked(client));
  run.send(SIGINT);
  std::this_thread::sleep_for(200ms);
  run.send(SIGINT);
  process_result r = run.wait();
  EXPECT_TRUE(run.died_of_signal());
  EXPECT_EQ(r.status, 130);
  EXPECT_LT(milliseconds(run.since_signal()), 10000.0);  // not the stand-in's minute
}

// A client whose network is gone hangs in the break: the run says so and ends within seconds,
// for it waits on the break only a little; the session it could not end is left to the server,
// which rolls it back, and nothing is committed.
TEST(InterruptedOracleCall, EndsWithinSecondsWhenTheBreakHangs) {
  standin_client client(v4_row + "when insert into EUL4_DOCUMENTS\nblock\nwhen break\nblock\n");
  write_file(client / "wb", "bytes");
  process_options options;
  options.environment = client.environment();
  options.short_waits = true;
  background_run run({"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
                      "file=" + (client / "wb").string(), "action=load"},
                     options);
  ASSERT_TRUE(wait_until_blocked(client));
  run.send(SIGINT);
  process_result r = run.wait();
  EXPECT_EQ(r.status, 130) << r.out << r.err;
  EXPECT_EQ(r.err, interrupted);
  EXPECT_LT(milliseconds(run.since_signal()), 10000.0);  // not the break's 30 s
  std::vector<std::string> log = client.calls();
  EXPECT_TRUE(has_line_ending(log, " hangs"));
  EXPECT_TRUE(calls_named(log, {"OCITransCommit", "OCISessionEnd"}).empty());
  // The kept session's handles and their environment are left to the end of the process: none
  // is freed under the break (the stand-in would end the process).
  for (const std::string& line : log) EXPECT_EQ(line.find(" refused"), std::string::npos) << line;
  EXPECT_TRUE(calls_named(log, {"OCIHandleFree"}).empty() ||
              calls_named(log, {"OCIHandleFree"}).back() != "OCIHandleFree env1");
}

// Started under nohup: a hangup goes by, the run goes on and a later SIGTERM ends it.
TEST(InterruptIgnoredAtStart, StaysIgnored) {
  copy_setup setup;
  setup.euls.source().exec("BEGIN EXCLUSIVE");
  background_run run(setup.dump(), setup.options(), [] { ::signal(SIGHUP, SIG_IGN); });
  std::this_thread::sleep_for(300ms);
  run.send(SIGHUP);
  std::this_thread::sleep_for(300ms);
  run.send(SIGTERM);
  process_result r = run.wait();
  setup.euls.source().exec("ROLLBACK");
  EXPECT_EQ(r.status, 128 + SIGTERM) << r.out << r.err;
  EXPECT_EQ(r.err, interrupted);
}

}  // namespace
}  // namespace eulcp::testing
