// The set's folder writer on an in-memory folder that fails the step it is told to: what only a
// preloaded library, a full disk or root could make a real folder do.
#include "transfer/folder/set_folder_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "fake_folder.h"
#include "test_support.h"
#include "transfer/folder/set_folder_writer_body.h"

namespace eulcp::testing {
namespace {

using fake_writer = basic_set_folder_writer<fake_held_folder>;

const std::string target = "set/out";

struct member {
  std::string owner, name, document;
};
const std::vector<member> members = {
    {"SCOTT", "a", "first"}, {"SCOTT", "b", "second"}, {"ADAMS", "c", "third"}};

// Writes the three members and a share of the first, stopping at the first failure as a dump
// does, and destroys the writer; what it printed.
std::string write_set(fake_disk& disk, bool* in_place = nullptr) {
  std::string told;
  {
    fake_writer writer(std::in_place, disk);
    writer.late_problems_to([&](const message& m) { told += m.text; });
    bool ok = writer.open(target, true);
    std::string first_file;
    for (const member& m : members) {
      if (!ok) break;
      manifest_workbook r;
      r.owner = m.owner;
      r.name = m.name;
      ok = writer.add(r, reinterpret_cast<const unsigned char*>(m.document.data()),
                      m.document.size());
      if (first_file.empty()) first_file = r.file;
    }
    ok = ok && writer.add_share({first_file, "JONES", "U", 1}) && writer.commit();
    if (in_place != nullptr) *in_place = writer.in_place();
    for (const message& m : writer.problems()) told += m.text;
  }
  return told;
}

// The path of the hidden folder that the writer made (or tried to make) first.
std::string hidden_of(const fake_disk& disk) {
  for (const std::string& entry : disk.log)
    if (entry.rfind("create ", 0) == 0) return entry.substr(7, entry.find(" failed") - 7);
  return "";
}

std::size_t position(const std::vector<std::string>& log, const std::string& entry) {
  return static_cast<std::size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
}

std::vector<std::string> files_of(const fake_tree& tree) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : tree.files) names.push_back(name);
  return names;
}

class SetFolderWriterFake : public ::testing::TestWithParam<bool> {};

// Whether the disk flushes everything at once or each file as it is written, every workbook
// file and owner folder reaches the disk before workbooks.csv takes its name, and the folder
// moves into place only after that.
TEST_P(SetFolderWriterFake, NamesTheManifestLastAndMovesTheFolderAfterIt) {
  fake_disk disk;
  disk.flushes_file_system = GetParam();
  bool in_place = false;
  EXPECT_EQ(write_set(disk, &in_place), "");
  EXPECT_TRUE(in_place);
  ASSERT_EQ(disk.places.size(), 1u);
  const fake_tree& out = disk.places.at(target);
  EXPECT_EQ(out.folders, (std::set<std::string>{"ADAMS", "SCOTT"}));
  EXPECT_EQ(files_of(out), (std::vector<std::string>{"ADAMS/c.dis", "SCOTT/a.dis", "SCOTT/b.dis",
                                                     "shares.csv", "workbooks.csv"}));
  EXPECT_EQ(out.files.at("SCOTT/b.dis"), "second");

  const std::vector<std::string>& log = disk.log;
  std::size_t named = position(log, "rename_inside .workbooks.csv workbooks.csv");
  ASSERT_LT(named, log.size());
  std::vector<std::string> before = {"close ADAMS/c.dis", "close .workbooks.csv",
                                     "close shares.csv", "flush SCOTT", "flush ADAMS"};
  if (disk.flushes_file_system) {
    before.push_back("flush_file_system ");
  } else {
    for (const char* f : {"SCOTT/a.dis", "SCOTT/b.dis", "ADAMS/c.dis", ".workbooks.csv"})
      EXPECT_LT(position(log, std::string("flush_file ") + f),
                position(log, std::string("close ") + f));
  }
  for (const std::string& entry : before) EXPECT_LT(position(log, entry), named) << entry;
  // The last write of all is the share's line, long before the name.
  EXPECT_LT(position(log, "write shares.csv"), named);
  std::vector<std::string> after(log.begin() + static_cast<std::ptrdiff_t>(named) + 1, log.end());
  EXPECT_EQ(after, (std::vector<std::string>{"flush ", "check_before_move " + hidden_of(disk),
                                             "move " + target, "check_after_move " + target,
                                             "flush_place " + target}));
}

INSTANTIATE_TEST_SUITE_P(Flushes, SetFolderWriterFake, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "TheFileSystemAtOnce" : "EachFile");
});

struct failing_step {
  const char* label;
  fake_fault fault;
  bool flushes_file_system;
  const char* said;  // "%s" stands for the target, "%r" for the system's reason
  // What stays on the disk: nothing, or the target emptied when someone else took the folder
  // away from it after the move.
  bool target_left_empty = false;
};
void PrintTo(const failing_step& c, std::ostream* os) {
  *os << c.label;
}

constexpr const char* not_written = "The output file could not be written\n";
constexpr const char* changed = "The output folder %s was changed by someone else\n";

class SetFolderWriterFailure : public ::testing::TestWithParam<failing_step> {};

// Each step that fails stops the writing at once, says so once with its own message, and leaves
// nothing of the set on the disk.
TEST_P(SetFolderWriterFailure, StopsSaysWhyAndLeavesNothing) {
  const failing_step& c = GetParam();
  fake_disk disk;
  disk.flushes_file_system = c.flushes_file_system;
  disk.faults = {c.fault};
  std::string said = c.said;
  if (std::size_t at = said.find("%s"); at != std::string::npos) said.replace(at, 2, target);
  if (std::size_t at = said.find("%r"); at != std::string::npos)
    said.replace(at, 2, std::strerror(c.fault.error));

  EXPECT_EQ(write_set(disk), said);

  if (c.target_left_empty)
    EXPECT_EQ(disk.places, (std::map<std::string, fake_tree>{{target, {}}}));
  else if (c.fault.step == fake_step::create && c.fault.error == 0)
    // Someone else's folder in the hidden name's place is left to them, untouched.
    EXPECT_EQ(disk.places,
              (std::map<std::string, fake_tree>{{hidden_of(disk), {{}, {{"theirs", ""}}}}}));
  else
    EXPECT_TRUE(disk.places.empty());
  // Nothing but closing and removing after the failed step.
  auto failed = std::find_if(disk.log.begin(), disk.log.end(), [](const std::string& e) {
    return e.size() > 7 && e.compare(e.size() - 7, 7, " failed") == 0;
  });
  ASSERT_NE(failed, disk.log.end());
  for (auto at = failed + 1; at != disk.log.end(); ++at)
    EXPECT_TRUE(at->rfind("close ", 0) == 0 || at->rfind("remove ", 0) == 0) << *at;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SetFolderWriterFailure,
    ::testing::Values(
        failing_step{"MakingTheHiddenFolder",
                     {fake_step::create, "", 1, ENOSPC},
                     true,
                     "The output folder %s could not be made: %r\n"},
        failing_step{"HiddenFolderNotTheOneMade", {fake_step::create, "", 1, 0}, true, changed},
        failing_step{"CreatingTheManifest",
                     {fake_step::create_file, ".workbooks", 1, EACCES},
                     true,
                     not_written},
        failing_step{
            "WritingTheHeader", {fake_step::write, ".workbooks", 1, ENOSPC}, true, not_written},
        failing_step{
            "CreatingShares", {fake_step::create_file, "shares", 1, EIO}, true, not_written},
        failing_step{"MakingAnOwnersFolder",
                     {fake_step::make_folder, "ADAMS", 1, EACCES},
                     true,
                     not_written},
        failing_step{
            "CreatingAWorkbookFile", {fake_step::create_file, "b.dis", 1, EIO}, true, not_written},
        failing_step{"WritingADocument", {fake_step::write, "c.dis", 1, ENOSPC}, true, not_written},
        failing_step{
            "WritingARecord", {fake_step::write, ".workbooks", 3, ENOSPC}, true, not_written},
        failing_step{"WritingAShare", {fake_step::write, "shares", 2, ENOSPC}, true, not_written},
        failing_step{
            "FlushingADocument", {fake_step::flush_file, "a.dis", 1, EIO}, false, not_written},
        failing_step{"ClosingADocument", {fake_step::close, "a.dis", 1, EIO}, true, not_written},
        failing_step{"FlushingTheManifest",
                     {fake_step::flush_file, ".workbooks", 1, EIO},
                     false,
                     not_written},
        failing_step{"ClosingShares", {fake_step::close, "shares", 1, EIO}, true, not_written},
        failing_step{
            "FlushingTheFileSystem", {fake_step::flush_file_system, "", 1, EIO}, true, not_written},
        failing_step{
            "FlushingAnOwnersFolder", {fake_step::flush, "SCOTT", 1, EIO}, true, not_written},
        failing_step{
            "NamingTheManifest", {fake_step::rename_inside, "", 1, EIO}, true, not_written},
        failing_step{"FlushingTheFolder", {fake_step::flush, "", 3, EIO}, true, not_written},
        failing_step{"HiddenNameChangedBeforeTheMove",
                     {fake_step::check_before_move, "", 1, 0},
                     true,
                     changed},
        failing_step{"MovingIntoPlace", {fake_step::move, "", 1, EXDEV}, true, not_written},
        failing_step{"TargetChangedAfterTheMove",
                     {fake_step::check_after_move, "", 1, 0},
                     true,
                     changed,
                     true}),
    [](const auto& info) { return std::string(info.param.label); });

// A name the disk takes for one already there, although the writer told them apart, is given up
// for another, and the manifest names the file as it was made.
TEST(SetFolderWriterNames, ANameTheDiskTakesForAnotherGetsAnother) {
  fake_disk disk;
  disk.faults = {{fake_step::make_folder, "ADAMS", 1, EEXIST},
                 {fake_step::create_file, "b.dis", 1, EEXIST}};
  EXPECT_EQ(write_set(disk), "");
  const fake_tree& out = disk.places.at(target);
  EXPECT_EQ(out.folders, (std::set<std::string>{"ADAMS (2)", "SCOTT"}));
  EXPECT_EQ(out.files.count("SCOTT/b (2).dis"), 1u);
  EXPECT_EQ(out.files.count("ADAMS (2)/c.dis"), 1u);
  const std::string& manifest = out.files.at("workbooks.csv");
  EXPECT_NE(manifest.find("SCOTT/b (2).dis"), std::string::npos);
  EXPECT_NE(manifest.find("ADAMS (2)/c.dis"), std::string::npos);
}

// A hidden name already taken is tried again under another.
TEST(SetFolderWriterNames, AHiddenNameTakenIsTriedAgain) {
  fake_disk disk;
  disk.faults = {{fake_step::create, "", 1, EEXIST}};
  EXPECT_EQ(write_set(disk), "");
  EXPECT_EQ(disk.places.count(target), 1u);
}

// Once in place the set stays, also when its parent cannot be flushed; a hidden folder that
// cannot be removed is named.
TEST(SetFolderWriterEnd, WhatIsInPlaceStaysAndWhatCannotBeRemovedIsNamed) {
  fake_disk flush_fails;
  flush_fails.faults = {{fake_step::flush_place, "", 1, EIO}};
  bool in_place = false;
  EXPECT_EQ(write_set(flush_fails, &in_place),
            "The folder " + target + " is in place but could not be flushed to the disk\n");
  EXPECT_TRUE(in_place);
  EXPECT_EQ(files_of(flush_fails.places.at(target)).size(), 5u);

  fake_disk remove_fails;
  remove_fails.faults = {{fake_step::write, "c.dis", 1, ENOSPC},
                         {fake_step::remove, "", 1, EACCES}};
  std::string said = write_set(remove_fails);
  EXPECT_EQ(said, std::string(not_written) + "The hidden folder " + hidden_of(remove_fails) +
                      " could not be removed\n");
}

// Only a missing name or an empty folder is taken; nothing is made otherwise.
TEST(SetFolderWriterTarget, RefusesWhatItCannotTakeThePlaceOf) {
  fake_disk disk;
  disk.not_folders.insert(target);
  EXPECT_EQ(write_set(disk), "The output folder " + target + " is not a folder\n");
  disk.not_folders.clear();
  disk.places[target].files["x"] = "";
  EXPECT_EQ(write_set(disk), "The output folder " + target + " is not empty\n");
  EXPECT_TRUE(std::none_of(disk.log.begin(), disk.log.end(),
                           [](const std::string& e) { return e.rfind("create", 0) == 0; }));
}

}  // namespace
}  // namespace eulcp::testing
