// A journal beside an embedded EUL that its owner did not leave: a real hot journal of another
// user's killed write, planted where the owner's next read would play it into the EUL, and links
// in a journal's place; and the owner's own crash, which still recovers through its journal.
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "other_user_posix.h"
#include "test_support.h"
#include "test_support_posix.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

// A write to `database` that is killed in the middle, as a crash or a kill -9 ends it: the
// changes spill out of a cache of two pages, so the journal holds the pages as they were and the
// file some of the new ones. Runs in a child process, which never returns.
[[noreturn]] void killed_write(const fs::path& database, const std::string& changes) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    ::_exit(3);
  std::string sql = "PRAGMA journal_mode=DELETE; PRAGMA cache_size=2; BEGIN IMMEDIATE; " + changes +
                    "; INSERT INTO FILLER VALUES (randomblob(400000));";
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(4);
  ::kill(::getpid(), SIGKILL);
  ::_exit(5);
}

int crash(const fs::path& database, const std::string& changes) {
  pid_t child = ::fork();
  if (child == 0) killed_write(database, changes);
  return other_user::wait_for(child);
}

// Her copy of the EUL, which names her the owner of its workbook.
bool name_the_owner(const fs::path& copy, const std::string& owner) {
  sqlite3* db = nullptr;
  std::string sql = "UPDATE EUL4_EUL_USERS SET EU_USERNAME = '" + owner + "'";
  bool done = sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return done;
}

struct shared_eul {
  explicit shared_eul(mode_t folder_mode) {
    ::chmod(dir.path().c_str(), 0755);  // others may reach the shared folder
    fs::create_directory(folder);
    ::chmod(folder.c_str(), folder_mode);
    eul_file eul(folder / "eul.db", eul_version::v4);
    eul.add_user(1, "SCOTT");
    eul.add_v4_document(10, "Sales", 1, "the owner's workbook");
    eul.exec("create table FILLER (B blob)");
    ::chmod((folder / "eul.db").c_str(), 0644);
  }
  process_result list() const {
    process_options o;
    o.working_directory = dir.path();
    return run_eulcp({"fromuser=scott/pw@sqlite:shared/eul.db", "action=list", "-csv"}, o);
  }
  scratch_dir dir;
  fs::path folder = dir / "shared";
};

TEST(JournalOwner, TheOwnersOwnCrashStillRecovers) {
  shared_eul eul(0755);
  ASSERT_EQ(
      crash(eul.folder / "eul.db", "UPDATE EUL4_EUL_USERS SET EU_USERNAME = 'HALF_WRITTEN_OWNER'"),
      128 + SIGKILL);
  ASSERT_TRUE(fs::exists(eul.folder / "eul.db-journal")) << "the write left no journal";
  ASSERT_NE(read_file(eul.folder / "eul.db").find("HALF_WRITTEN_OWNER"), std::string::npos)
      << "the killed write did not reach the file";

  process_result r = eul.list();
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("SCOTT"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("HALF_WRITTEN_OWNER"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(eul.folder / "eul.db-journal"));
}

// A link in a journal's place is never followed by a read: whoever made it.
TEST(JournalOwner, ALinkInTheJournalsPlaceIsRefused) {
  for (const char* suffix : {"-journal", "-wal"}) {
    SCOPED_TRACE(suffix);
    shared_eul eul(0755);
    write_file(eul.dir / "elsewhere", "");
    fs::path journal = eul.folder / (std::string("eul.db") + suffix);
    fs::create_symlink(eul.dir / "elsewhere", journal);
    process_result r = eul.list();
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(r.err.ends_with("\nThe journal " + fs::canonical(eul.folder).string() + "/eul.db" +
                                suffix + " does not belong to the EUL's owner\n"))
        << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(fs::is_symlink(journal));
  }
}

// Mallory may write in the folder, not the EUL. She copies it, makes her copy name her the
// owner, and leaves the journal of a killed write on her copy beside the EUL: played at the
// owner's next read, it would write her pages into the EUL.
TEST(JournalOwner, AHotJournalOfAnotherUserIsRefusedBeforeItIsPlayed) {
  if (!other_user::can_be_made()) GTEST_SKIP() << "making another user needs root";
  for (mode_t folder_mode : {mode_t{0777}, mode_t{01777}}) {
    SCOPED_TRACE(folder_mode);
    shared_eul eul(folder_mode);
    other_user mallory;
    std::string original = read_file(eul.folder / "eul.db");
    int made = mallory.as([&] {
      fs::path copy = eul.folder / "mine.db";
      fs::copy_file(eul.folder / "eul.db", copy);
      if (!name_the_owner(copy, "MALLORY")) return 2;
      if (crash(copy, "UPDATE EUL4_EUL_USERS SET EU_USERNAME = 'SOMEONE'") != 128 + SIGKILL)
        return 3;
      fs::rename(eul.folder / "mine.db-journal", eul.folder / "eul.db-journal");
      return 0;
    });
    ASSERT_EQ(made, 0);

    process_result r = eul.list();
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(r.err.ends_with("\nThe journal " + fs::canonical(eul.folder).string() +
                                "/eul.db-journal does not belong to the EUL's owner\n"))
        << r.err;
    EXPECT_EQ(r.out.find("MALLORY"), std::string::npos) << r.out;
    EXPECT_TRUE(read_file(eul.folder / "eul.db") == original) << "the journal was played";
    EXPECT_TRUE(fs::exists(eul.folder / "eul.db-journal"));
  }
}

// She waits for the program to open the EUL and puts her journal beside it then, after the
// program looked and before SQLite's first read: SQLite finds it, and the read fails with nothing
// played.
TEST(JournalOwner, AJournalPutThereAfterTheCheckIsRefusedWhenSqliteLooks) {
  if (!other_user::can_be_made()) GTEST_SKIP() << "making another user needs root";
  shared_eul eul(0777);
  other_user mallory;
  fs::path copy = eul.folder / "mine.db";
  ASSERT_EQ(mallory.as([&] {
    fs::copy_file(eul.folder / "eul.db", copy);
    if (!name_the_owner(copy, "MALLORY")) return 2;
    return crash(copy, "UPDATE EUL4_EUL_USERS SET EU_USERNAME = 'SOMEONE'") == 128 + SIGKILL ? 0
                                                                                             : 3;
  }),
            0);
  std::string original = read_file(eul.folder / "eul.db");
  fs::path journal = fs::absolute(eul.folder / "eul.db-journal");

  process_options o;
  o.working_directory = eul.dir.path();
  preload_library(o, "journal_planter/libjournal_planter.so");
  o.environment["EULCP_PLANT_WHEN_OPENING"] = "/shared/eul.db";
  o.environment["EULCP_PLANT_FROM"] = fs::absolute(eul.folder / "mine.db-journal").string();
  o.environment["EULCP_PLANT_AT"] = journal.string();
  process_result r =
      run_eulcp({"fromuser=scott/pw@sqlite:shared/eul.db", "action=list", "-csv"}, o);

  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.out.find("MALLORY"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(journal)) << "her journal was not put there, or SQLite removed it";
  EXPECT_TRUE(read_file(eul.folder / "eul.db") == original) << "the journal was played";
}

// Her write-ahead log is refused alike.
TEST(JournalOwner, AWriteAheadLogOfAnotherUserIsRefused) {
  if (!other_user::can_be_made()) GTEST_SKIP() << "making another user needs root";
  shared_eul eul(0777);
  other_user mallory;
  ASSERT_EQ(mallory.as([&] {
    write_file(eul.folder / "eul.db-wal", "");
    return 0;
  }),
            0);
  process_result r = eul.list();
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(r.err.ends_with("\nThe journal " + fs::canonical(eul.folder).string() +
                              "/eul.db-wal does not belong to the EUL's owner\n"))
      << r.err;
}

}  // namespace
}  // namespace eulcp::testing
