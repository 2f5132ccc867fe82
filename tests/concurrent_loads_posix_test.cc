// Two dozen loads at once into one embedded EUL: each ends 0, or 1 with its message; every id is
// used once, no row is lost or doubled, and every document is whole.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "background_run_posix.h"
#include "test_support.h"

namespace eulcp::testing {
namespace {

constexpr int loads = 24;
constexpr int base_length = 100000;

// The document of load i: its own length and its own bytes, so that a row names its load.
std::string document_of(int i) {
  std::string bytes(static_cast<std::size_t>(base_length + i), '\0');
  unsigned x = 2166136261u ^ static_cast<unsigned>(i);
  for (char& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<char>(x >> 24);
  }
  return bytes;
}

struct contention_case {
  const char* name;
  bool separate_target;  // the source EUL apart, or one EUL that is source and target
  const char* journal_mode;
};

void PrintTo(const contention_case& c, std::ostream* os) {
  *os << c.name;
}

const contention_case contention_cases[] = {
    {"OneEulRollbackJournal", false, "DELETE"},
    {"OneEulWriteAheadLog", false, "WAL"},
    {"SeparateTargetRollbackJournal", true, "DELETE"},
    {"SeparateTargetWriteAheadLog", true, "WAL"},
};

class ConcurrentLoads : public ::testing::TestWithParam<contention_case> {};

TEST_P(ConcurrentLoads, LoseNothingAndDoubleNothing) {
  const contention_case& c = GetParam();
  eul_pair euls(eul_version::v4);
  eul_file& source = euls.source();
  eul_file& target = c.separate_target ? euls.target() : euls.source();
  source.add_user(1, "SCOTT");
  source.add_v4_document(10, "Sales", 1, "the source's own document");
  target.add_user(7, "BLAKE");
  for (eul_file* eul : {&euls.source(), &euls.target()})
    eul->scalar(std::string("PRAGMA journal_mode=") + c.journal_mode);
  // The ids come from the sequence of the EUL that receives the rows.
  eul_file& ids_from = c.separate_target ? target : source;
  std::string first_id = ids_from.scalar("select NEXT_VALUE from EUL_SEQUENCES");
  for (int i = 0; i < loads; ++i) write_file(euls / ("in" + std::to_string(i)), document_of(i));

  process_options options;
  options.working_directory = euls.folder();
  std::vector<std::unique_ptr<background_run>> runs;
  for (int i = 0; i < loads; ++i) {
    std::vector<std::string> args{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                  "workbook=Sales", "toschema=BLAKE", "file=in" + std::to_string(i),
                                  "action=load"};
    if (c.separate_target) args.push_back("touser=" + sqlite_connect_text("blake", "pw", "dst.db"));
    runs.push_back(std::make_unique<background_run>(args, options));
  }
  std::set<int> succeeded;
  int failed = 0;
  for (int i = 0; i < loads; ++i) {
    process_result r = runs[static_cast<std::size_t>(i)]->wait();
    if (r.status == 0) {
      succeeded.insert(i);
    } else {
      ++failed;
      EXPECT_EQ(r.status, 1) << "load " << i << ": " << r.out << r.err;
      EXPECT_NE(r.out.find("ORACLE error detected:"), std::string::npos) << "load " << i << r.out;
    }
  }
  std::cout << succeeded.size() << " loads committed, " << failed << " failed\n";

  auto copies = target.rows(
      "select DOC_ID, DOC_DEVELOPER_KEY, DOC_LENGTH, DOC_NAME from EUL4_DOCUMENTS "
      "where DOC_EU_ID = 7");
  std::set<std::string> ids;
  std::set<int> found;
  for (const auto& copy : copies) {
    EXPECT_TRUE(ids.insert(copy[0]).second) << "id " << copy[0] << " twice";
    EXPECT_EQ(copy[1], copy[0]);
    EXPECT_EQ(copy[3], "Sales_NEW");
    int i = std::stoi(copy[2]) - base_length;
    ASSERT_TRUE(i >= 0 && i < loads) << copy[2];
    EXPECT_TRUE(found.insert(i).second) << "load " << i << " inserted twice";
    EXPECT_TRUE(target.blob("select DOC_DOCUMENT from EUL4_DOCUMENTS where DOC_ID = " + copy[0]) ==
                document_of(i))
        << "the document of load " << i << " is not whole";
  }
  EXPECT_EQ(found, succeeded);
  int next_id = std::stoi(ids_from.scalar("select NEXT_VALUE from EUL_SEQUENCES"));
  for (const std::string& id : ids)
    EXPECT_TRUE(std::stoi(id) >= std::stoi(first_id) && std::stoi(id) < next_id) << id;
  EXPECT_EQ(source.scalar("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(target.scalar("PRAGMA integrity_check"), "ok");
  for (eul_file* eul : {&euls.source(), &euls.target()})
    EXPECT_EQ(eul->scalar("PRAGMA journal_mode"),
              std::string(c.journal_mode) == "WAL" ? "wal" : "delete");
}

INSTANTIATE_TEST_SUITE_P(Cases, ConcurrentLoads, ::testing::ValuesIn(contention_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eulcp::testing
