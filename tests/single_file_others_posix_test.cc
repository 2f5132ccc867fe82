// A single dump's file= in a folder that other users may write: one who puts a file of her own in
// place of the one written, at the rename or between the dump and the load of action=both, seen
// through a library preloaded into the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"
#include "test_support_posix.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

const std::string her_bytes = "MALLORY'S WORKBOOK";

struct single_file {
  single_file() {
    euls.source().add_user(1, "SCOTT");
    euls.source().add_v4_document(10, "Sales", 1, document);
    euls.target().add_user(7, "BLAKE");
  }

  process_result run(const std::string& action, const char* moment) const {
    process_options o;
    o.working_directory = euls.folder();
    preload_library(o, "file_intruder/libfile_intruder.so");
    o.environment["EULCP_INTRUDER_AT"] = moment;
    o.environment["EULCP_INTRUDER_BYTES"] = her_bytes;
    o.environment["EULCP_INTRUDER_FILE"] = "wb";
    std::vector<std::string> args{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                  "workbook=Sales", "toschema=blake", "file=wb",
                                  "action=" + action};
    if (action == "both")
      args.insert(args.end(), {"touser=" + sqlite_connect_text("blake", "pw", "dst.db"), "-replace",
                               "-verify"});
    return run_eulcp(args, o);
  }

  std::vector<std::vector<std::string>> target_documents() {
    return euls.target().rows("select DOC_NAME from EUL4_DOCUMENTS order by DOC_ID");
  }

  std::string document = every_byte_value(3000);
  eul_pair euls{eul_version::v4};
};

class SingleFileIntruder : public ::testing::TestWithParam<const char*>, public single_file {};

// Whatever she put there, the file= that the run leaves is never taken for the one written, and
// the load of action=both never inserts it.
TEST_P(SingleFileIntruder, IsNoticedAndNothingIsLoaded) {
  for (const char* action : {"dump", "both"}) {
    SCOPED_TRACE(action);
    process_result r = run(action, GetParam());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("The output file wb was changed by someone else\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Inserting"), std::string::npos) << r.out;
    EXPECT_TRUE(target_documents().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Moments, SingleFileIntruder,
                         ::testing::Values("before-rename", "after-rename"), [](const auto& info) {
                           return std::string(info.param) == "before-rename" ? "BeforeTheRename"
                                                                             : "AfterTheRename";
                         });

// She replaces the file once it is in place, before the load would read it by its name: the load
// inserts what the dump wrote.
TEST(SingleFileIntruderAtTheRead, BothLoadsTheBytesItsDumpWrote) {
  single_file f;
  process_result r = f.run("both", "read");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Verified 3000 bytes of Sales\n"), std::string::npos) << r.out;
  EXPECT_TRUE(f.euls.target().blob("select DOC_DOCUMENT from EUL4_DOCUMENTS") == f.document);
}

}  // namespace
}  // namespace eulcp::testing
