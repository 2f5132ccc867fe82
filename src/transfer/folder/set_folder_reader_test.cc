// The set's folder reader on an in-memory folder that fails the read it is told to, or whose
// files change under it: what a real folder shows only with a failing disk or a race.
#include "transfer/folder/set_folder_reader.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fake_folder.h"
#include "test_support.h"
#include "transfer/folder/set_folder_reader_body.h"
#include "transfer/folder/set_folder_writer_body.h"

namespace eulcp::testing {
namespace {

using fake_reader = basic_set_folder_reader<fake_files>;

const std::string folder = "set/out";

// A disk that holds a set of two workbooks of SCOTT, the first shared with JONES.
fake_disk disk_with_set() {
  fake_disk disk;
  basic_set_folder_writer<fake_held_folder> writer(std::in_place, disk);
  EXPECT_TRUE(writer.open(folder, true));
  for (const char* name : {"a", "b"}) {
    manifest_workbook r;
    r.owner = "SCOTT";
    r.name = name;
    std::string document = std::string("document ") + name;
    EXPECT_TRUE(
        writer.add(r, reinterpret_cast<const unsigned char*>(document.data()), document.size()));
    if (r.name == "a") {
      EXPECT_TRUE(writer.add_share({r.file, "JONES", "U", 1}));
    }
  }
  EXPECT_TRUE(writer.commit());
  disk.log.clear();
  return disk;
}

// The record's document read in pieces of a few bytes, its problems told with the reader's.
bool read_whole(fake_reader& reader, const manifest_workbook& r, std::string& into) {
  document_input document;
  if (!reader.open_document(r, document, reader.problems())) return false;
  into.assign(static_cast<std::size_t>(document.length), '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(into.data());
  for (std::size_t at = 0; at < into.size(); at += 3)
    if (!document.read({bytes + at, std::min<std::size_t>(3, into.size() - at)})) return false;
  return true;
}

// Opens the folder, reads every record and document; what it printed, and how far it came.
std::string read_set(fake_disk& disk, int& documents_read) {
  documents_read = 0;
  fake_reader reader(std::in_place, disk);
  return said(reader, [&] {
    if (!reader.open(folder)) return;
    manifest_workbook r;
    while (reader.next_workbook(r, true) == fake_reader::next::record) {
      std::string document;
      if (!read_whole(reader, r, document)) return;
      EXPECT_EQ(document, "document " + r.name);
      if (r.name == "a") {
        EXPECT_EQ(reader.shares().size(), 1u);
      }
      ++documents_read;
    }
  });
}

TEST(SetFolderReaderFake, ReadsEveryRecordAndDocument) {
  fake_disk disk = disk_with_set();
  int documents = 0;
  EXPECT_EQ(read_set(disk, documents), "");
  EXPECT_EQ(documents, 2);
}

struct failing_read {
  const char* label;
  fake_fault fault;
  std::string said;
  int documents_read;
};
void PrintTo(const failing_read& c, std::ostream* os) {
  *os << c.label;
}

class SetFolderReaderFailure : public ::testing::TestWithParam<failing_read> {};

// Each read that fails stops the load with its own message.
TEST_P(SetFolderReaderFailure, StopsAndSaysWhy) {
  const failing_read& c = GetParam();
  fake_disk disk = disk_with_set();
  disk.faults = {c.fault};
  int documents = 0;
  EXPECT_EQ(read_set(disk, documents), c.said);
  EXPECT_EQ(documents, c.documents_read);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SetFolderReaderFailure,
    ::testing::Values(
        failing_read{"ManifestMissing",
                     {fake_step::open, "workbooks", 1, ENOENT},
                     "The folder set/out holds no workbooks.csv\n",
                     0},
        failing_read{"ManifestNotOpened",
                     {fake_step::open, "workbooks", 1, EACCES},
                     "unable to open " + system_path("set/out/workbooks.csv") + "\n",
                     0},
        failing_read{
            "ManifestUnreadable",
            {fake_step::read, "workbooks", 1, EIO},
            "Workbook file " + system_path("set/out/workbooks.csv") + " could not be read\n",
            0},
        failing_read{"SharesNotOpened",
                     {fake_step::open, "shares", 1, EACCES},
                     "unable to open " + system_path("set/out/shares.csv") + "\n",
                     0},
        failing_read{"SharesUnreadable",
                     {fake_step::read, "shares", 1, EIO},
                     "Workbook file " + system_path("set/out/shares.csv") + " could not be read\n",
                     0},
        failing_read{"DocumentNotOpened",
                     {fake_step::open, "b.dis", 1, EACCES},
                     "unable to open " + system_path("set/out/SCOTT/b.dis") + "\n",
                     1},
        failing_read{"DocumentUnreadable",
                     {fake_step::read, "a.dis", 1, EIO},
                     "Workbook file " + system_path("set/out/SCOTT/a.dis") + " could not be read\n",
                     0}),
    [](const auto& info) { return std::string(info.param.label); });

// A document that grows or shrinks between its open and its read does not match its record, and
// a record that cannot be read again once it was checked is taken for a changed manifest.
TEST(SetFolderReaderChanges, WhatChangesAfterItWasCheckedIsRefused) {
  for (std::string change : {"grows", "shrinks"}) {
    fake_disk disk = disk_with_set();
    fake_reader reader(std::in_place, disk);
    ASSERT_TRUE(reader.open(folder));
    manifest_workbook r;
    ASSERT_EQ(reader.next_workbook(r, false), fake_reader::next::record);
    bool changed = false;
    disk.meanwhile = [&](fake_step step, const std::string& name) {
      if (changed || step != fake_step::read || name != r.file) return;
      std::string& bytes = disk.places.at(folder).files.at(r.file);
      bytes = change == "grows" ? bytes + "x" : bytes.substr(1);
      changed = true;
    };
    std::string document;
    EXPECT_EQ(said(reader, [&] { EXPECT_FALSE(read_whole(reader, r, document)); }),
              "The file " + system_path("SCOTT/a.dis") + " does not match workbooks.csv\n")
        << change;
  }

  fake_disk disk = disk_with_set();
  fake_reader reader(std::in_place, disk);
  ASSERT_TRUE(reader.open(folder));
  disk.faults = {{fake_step::seek, "workbooks", 1, EIO}};
  manifest_workbook r;
  EXPECT_EQ(
      said(reader, [&] { EXPECT_EQ(reader.next_workbook(r, false), fake_reader::next::failed); }),
      "The folder's workbooks.csv changed while it was loaded\n");
}

}  // namespace
}  // namespace eulcp::testing
