// Sets interrupted or killed while they run: nothing of the set committed, or all of it; an
// interrupted run says so once and ends with 128 + the signal.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "background_run_posix.h"
#include "oracle_standin.h"
#include "test_support.h"
#include "test_support_posix.h"

namespace eulcp::testing {
namespace {

using namespace std::chrono_literals;

// The second copy's insert blocks until the break: the first copy is in, and must go back.
TEST(SetInterrupted, InTheMiddleOfAnOracleSetNothingIsCommitted) {
  standin_client client(
      "when from EUL4_DOCUMENTS D left join\n"
      "row\nint 10\ntext SCOTT\ntext Sales\nint 3\nnull\nint 0\n"
      "row\nint 11\ntext SCOTT\ntext Budget\nint 3\nnull\nint 0\n"
      "when connect by level\nrow\nint 500\nrow\nint 501\n"
      "when UPPER(EU_USERNAME)\nrow\nint 77\ntext SCOTT\n"
      "when select DOC_NAME ,DOC_DEVELOPER_KEY\nrow\ntext Sales\nnull\nnull\nint 3\nint 0\n"
      "null\nint 0\nnull\nnull\nnull\nnull\nint 0\n"
      "when select DOC_DOCUMENT\nrow\nbytes 3\n"
      "when insert into EUL4_DOCUMENTS\n"
      "when insert into EUL4_DOCUMENTS\nblock\n");
  process_options options;
  options.environment = client.environment();
  background_run run({"fromuser=scott/tiger@orcl", "action=both", "-all"}, options);
  ASSERT_TRUE(wait_until_blocked(client));
  run.send(SIGINT);
  process_result r = run.wait();

  EXPECT_EQ(r.status, 130) << r.out << r.err;
  EXPECT_EQ(r.err, "Interrupted\n");
  EXPECT_NE(r.out.find("Copied Sales of SCOTT to Sales_NEW of SCOTT: 3 bytes\n"), std::string::npos)
      << r.out;
  // Reported once, and the lines of what was undone say so: no error report, no workbook named,
  // no count, the rollback line last.
  EXPECT_EQ(r.out.find("ORACLE error"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("In workbook"), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("The run was rolled back: no workbook was copied\n")) << r.out;
  EXPECT_EQ(r.out.find("workbooks copied"), std::string::npos) << r.out;
  std::vector<std::string> log = client.calls();
  EXPECT_EQ(calls_named(log, {"OCITransCommit"}), std::vector<std::string>{});
  EXPECT_FALSE(calls_named(log, {"OCITransRollback"}).empty());
}

// The interrupt comes just as the dump renames its finished folder into place: nothing can be
// undone from there, so the run finishes, says what it did and ends as a success.
TEST(SetInterrupted, AtTheRenameIntoPlaceTheDumpFinishes) {
  eul_pair euls{eul_version::v4};
  euls.source().add_user(1, "SCOTT");
  euls.source().add_v4_document(10, "Sales", 1, "sales");
  process_options options;
  options.working_directory = euls.folder();
  preload_library(options, "sync_recorder/libsync_recorder.so");
  options.environment["EULCP_SYNC_INTERRUPT_AT_RENAME"] = "1";
  process_result r = run_eulcp({"fromuser=" + sqlite_connect_text("s", "pw", "src.db"),
                                "action=dump", "-all", "file=backup"},
                               options);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(
      r.out.ends_with("Dumped Sales of SCOTT: 5 bytes to SCOTT/Sales.dis\n"
                      "1 workbook dumped\n"))
      << r.out;
  EXPECT_EQ(read_file(euls / "backup" / "SCOTT" / "Sales.dis"), "sales");
}

// A set of embedded workbooks copied again and again, each run interrupted or killed after a
// random delay: the target holds whole sets only.
TEST(SetInterrupted, AtRandomTheTargetHoldsWholeSetsOnly) {
  unsigned seed = test_seed();
  std::cout << "seed " << seed << " (EULCP_TEST_SEED=" << seed << " replays it)\n";
  SCOPED_TRACE("EULCP_TEST_SEED=" + std::to_string(seed));
  std::mt19937 pick(seed);

  eul_pair euls{eul_version::v4};
  constexpr int set_size = 150;
  euls.source().add_user(1, "SCOTT");
  for (int k = 0; k < set_size; ++k)
    euls.source().add_v4_document(10 + k, "Book " + std::to_string(k), 1,
                                  every_byte_value(100'000 + static_cast<std::size_t>(k)));
  euls.target().add_user(7, "SCOTT");
  process_options options;
  options.working_directory = euls.folder();
  const std::vector<std::string> args{"fromuser=" + sqlite_connect_text("s", "pw", "src.db"),
                                      "touser=" + sqlite_connect_text("t", "pw", "dst.db"),
                                      "action=both", "-all"};
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGKILL};
  std::uniform_int_distribution<int> which_signal(0, 3);
  // A run takes about 50 ms: the delays reach every part of it.
  std::uniform_int_distribution<int> delay_us(0, 90000);
  int completed = 0;
  int before = 0;
  for (int i = 0; i < 12; ++i) {
    int signal_number = signals[which_signal(pick)];
    auto delay = std::chrono::microseconds(delay_us(pick));
    SCOPED_TRACE("run " + std::to_string(i) + " signal " + std::to_string(signal_number) +
                 " after " + std::to_string(delay.count()) + " us");
    background_run run(args, options);
    std::this_thread::sleep_for(delay);
    run.send(signal_number);
    process_result r = run.wait();
    bool interrupted = false;
    if (r.status == 0) {
      ++completed;
    } else if (!run.died_of_signal()) {
      interrupted = true;
      EXPECT_EQ(r.status, 128 + signal_number) << r.out << r.err;
      EXPECT_EQ(r.err, "Interrupted\n");
    }
    // An interrupt that comes after the commit was sent undoes nothing: the run ends with 0 and
    // the set is in whole. One that says so came before it: nothing of the set is in.
    int copies = std::stoi(euls.target().scalar("select count(*) from EUL4_DOCUMENTS"));
    EXPECT_TRUE(copies == before || copies == before + set_size) << copies << " copies";
    if (r.status == 0) {
      EXPECT_EQ(copies, before + set_size);
    }
    if (interrupted) {
      EXPECT_EQ(copies, before);
    }
    before = copies;
    EXPECT_EQ(euls.target().scalar("PRAGMA quick_check"), "ok");
  }
  std::cout << completed << " of 12 runs completed\n";
}

}  // namespace
}  // namespace eulcp::testing
