// The folder of a set of workbooks written and read back on the platform's own file system
// (under Wine a Windows one, which ignores letter case and knows device names).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "document_strings.h"
#include "test_support.h"
#include "transfer/folder/manifest.h"
#include "transfer/folder/set_folder_reader.h"
#include "transfer/folder/set_folder_writer.h"
#include "transfer/folder/sha256_text.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

const unsigned char* bytes_of(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

struct workbook {
  std::string owner, name;
  std::string document;
};

manifest_workbook record_of(const workbook& w, std::int64_t id) {
  manifest_workbook r;
  r.owner = w.owner;
  r.name = w.name;
  r.id = id;
  r.description = "about " + w.name + ",\r\n\"quoted\"";
  r.created_date = "2024-01-02 03:04:05";
  return r;
}

// A set whose names need every kind of escape and collide in letter case.
std::vector<workbook> tricky_set() {
  std::vector<workbook> set = {
      {"SCOTT", "Sales", every_byte_value(5000)},
      {"SCOTT", "sales", every_byte_value(256)},
      {"Scott", "Sales", "Scott's"},
      {"scott", "SALES", "scott's"},
      {"SCOTT", "a/b\\c:d*e?f\"g<h>i|j%k", "escapes"},
      {"SCOTT", "con", "device"},
      {"SCOTT", "Nul.txt", "device with an extension"},
      {"SCOTT", "LPT1", "printer"},
      {"SCOTT", " lead and trail. ", "blanks and dots"},
      {"SCOTT", "..", "dots"},
      {"SCOTT", "tab\tnew\nline", "control characters"},
      {"SCOTT", "\xC3\x89t\xC3\xA9", "upper"},
      {"SCOTT", "\xC3\xA9t\xC3\xA9", "lower"},  // the same name where letter case is ignored
      {"\xC3\x89QUIPE", "x", "upper owner"},
      {"\xC3\xA9QUIPE", "x", "lower owner"},
      {"SCOTT", std::string(240, 'n'), "long"},
      {"SCOTT", std::string(241, 'n'), "longer"},
      {"", "no owner", "orphan"},
      {"workbooks.csv", "w", "an owner named as the manifest"},
      {"CON", "c", "an owner named as a device"},
      {"SCOTT", "empty", ""},
  };
  return set;
}

class SetFolder : public ::testing::Test {
 protected:
  std::string out() const { return utf8(dir_ / "out"); }

  // Writes the set into FOLDER; the records as the writer completed them.
  std::vector<manifest_workbook> write_set(const std::vector<workbook>& set,
                                           const std::vector<manifest_share>& shares = {}) {
    std::vector<manifest_workbook> records;
    set_folder_writer writer;
    EXPECT_EQ(said(writer, [&] { EXPECT_TRUE(writer.open(out(), true)); }), "");
    std::int64_t id = 100;
    for (const workbook& w : set) {
      manifest_workbook r = record_of(w, id++);
      EXPECT_TRUE(writer.add(r, bytes_of(w.document), w.document.size())) << w.name;
      records.push_back(r);
    }
    for (manifest_share s : shares) {
      s.file = records.at(std::stoul(s.file)).file;  // given as the index of its workbook
      EXPECT_TRUE(writer.add_share(s));
    }
    EXPECT_TRUE(writer.commit());
    return records;
  }

  scratch_dir dir_;
};

TEST_F(SetFolder, WritesEveryWorkbookToAFileOfItsOwnAndReadsItBack) {
  std::vector<workbook> set = tricky_set();
  std::vector<manifest_workbook> records =
      write_set(set, {{"0", "SALES_ROLE", "G", 1}, {"2", "JONES", "U", 2}, {"0", "ADAMS", "U", 0}});
  EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"out"});  // nothing left beside it

  // The names that hold on every file system.
  EXPECT_EQ(records[0].file, "SCOTT/Sales.dis");
  EXPECT_EQ(records[1].file, "SCOTT/sales (2).dis");
  EXPECT_EQ(records[2].file, "Scott (2)/Sales.dis");
  EXPECT_EQ(records[3].file, "scott (3)/SALES.dis");
  EXPECT_EQ(records[4].file, "SCOTT/a%2Fb%5Cc%3Ad%2Ae%3Ff%22g%3Ch%3Ei%7Cj%25k.dis");
  EXPECT_EQ(records[5].file, "SCOTT/%63on.dis");
  EXPECT_EQ(records[6].file, "SCOTT/%4Eul.txt.dis");
  EXPECT_EQ(records[7].file, "SCOTT/%4CPT1.dis");
  EXPECT_EQ(records[8].file, "SCOTT/%20lead and trail.%20.dis");
  EXPECT_EQ(records[9].file, "SCOTT/%2E%2E.dis");
  EXPECT_EQ(records[10].file, "SCOTT/tab%09new%0Aline.dis");
  EXPECT_EQ(records[15].file, "SCOTT/" + std::string(200, 'n') + " (2).dis");
  EXPECT_EQ(records[16].file, "SCOTT/" + std::string(200, 'n') + " (3).dis");
  EXPECT_EQ(records[17].file, "%00/no owner.dis");
  EXPECT_EQ(records[18].file, "workbooks.csv (2)/w.dis");
  EXPECT_EQ(records[19].file, "%43ON/c.dis");

  // Every record has a file of its own, holding its document, and nothing else is there.
  std::set<std::string> files{"workbooks.csv", "shares.csv"};
  for (std::size_t i = 0; i < set.size(); ++i) {
    EXPECT_TRUE(files.insert(records[i].file).second) << records[i].file;
    EXPECT_EQ(read_file(dir_ / ("out/" + records[i].file)), set[i].document) << records[i].file;
    EXPECT_EQ(records[i].bytes, static_cast<std::int64_t>(set[i].document.size()));
    std::string sha;
    ASSERT_TRUE(sha256_hex(bytes_of(set[i].document), set[i].document.size(), sha));
    EXPECT_EQ(records[i].sha256, sha);
  }
  std::set<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(dir_ / "out")) {
    std::u8string relative = fs::relative(e.path(), dir_ / "out").generic_u8string();
    if (!e.is_directory()) found.emplace(relative.begin(), relative.end());
  }
  EXPECT_EQ(found, files);

  std::string manifest = workbooks_header();
  for (const manifest_workbook& r : records) manifest += workbook_record(r);
  EXPECT_EQ(read_file(dir_ / "out" / "workbooks.csv"), manifest);

  set_folder_reader reader;
  ASSERT_EQ(said(reader, [&] { EXPECT_TRUE(reader.open(out())); }), "");
  ASSERT_EQ(reader.workbook_count(), set.size());
  std::vector<std::vector<manifest_share>> shares;
  for (std::size_t i = 0; i < set.size(); ++i) {
    manifest_workbook r;
    ASSERT_EQ(reader.next_workbook(r, true), set_folder_reader::next::record);
    shares.push_back(reader.shares());
    EXPECT_EQ(r.file, records[i].file);
    EXPECT_EQ(r.owner, set[i].owner);
    EXPECT_EQ(r.name, set[i].name);
    EXPECT_EQ(r.description, records[i].description);
    EXPECT_EQ(r.id, records[i].id);
    std::string block;
    EXPECT_EQ(said(reader, [&] { EXPECT_TRUE(read_document(reader, r, block)); }), "") << r.file;
    EXPECT_EQ(block, set[i].document);
  }
  manifest_workbook r;
  EXPECT_EQ(reader.next_workbook(r, true), set_folder_reader::next::end);
  const std::vector<manifest_share>& of_first = shares[0];
  ASSERT_EQ(of_first.size(), 2u);
  EXPECT_EQ(of_first[0].grantee, "SALES_ROLE");
  EXPECT_EQ(of_first[0].priv_level, 1);
  EXPECT_EQ(of_first[1].grantee, "ADAMS");
  ASSERT_EQ(shares[2].size(), 1u);
  EXPECT_EQ(shares[2][0].ap_type, "U");
  EXPECT_TRUE(shares[1].empty());
}

// Shares in the order of workbooks.csv, as a dump writes them, are read beside the records;
// in any other order they are held. Either way each workbook gets its own, at every pass.
TEST_F(SetFolder, GivesEachWorkbookItsSharesInEitherOrder) {
  const std::vector<std::vector<manifest_share>> orders{
      {{"0", "A", "U", 1}, {"0", "B", "U", 2}, {"2", "C", "G", 3}},
      {{"2", "C", "G", 3}, {"0", "A", "U", 1}, {"0", "B", "U", 2}},
  };
  for (const std::vector<manifest_share>& order : orders) {
    fs::remove_all(dir_ / "out");
    write_set({{"SCOTT", "a", "1"}, {"SCOTT", "b", "2"}, {"SCOTT", "c", "3"}}, order);
    set_folder_reader reader;
    ASSERT_EQ(said(reader, [&] { EXPECT_TRUE(reader.open(out())); }), "");
    for (int pass = 0; pass < 2; ++pass) {
      reader.rewind();
      std::vector<std::string> grantees;
      manifest_workbook r;
      while (reader.next_workbook(r, true) == set_folder_reader::next::record) {
        std::string of_record;
        for (const manifest_share& s : reader.shares()) of_record += s.grantee;
        grantees.push_back(of_record);
      }
      EXPECT_EQ(grantees, (std::vector<std::string>{"AB", "", "C"})) << order[0].grantee;
    }
  }
}

TEST_F(SetFolder, TakesThePlaceOfAnEmptyFolderNamedWithASeparatorBehind) {
  fs::create_directory(dir_ / "out");
  set_folder_writer writer;
  ASSERT_TRUE(writer.open(out() + "/"));
  manifest_workbook r = record_of({"SCOTT", "Sales", "doc"}, 1);
  ASSERT_TRUE(writer.add(r, bytes_of("doc"), 3));
  ASSERT_TRUE(writer.commit());
  EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"out"});
  EXPECT_EQ(read_file(dir_ / "out" / "SCOTT" / "Sales.dis"), "doc");
  EXPECT_FALSE(fs::exists(dir_ / "out" / "shares.csv"));  // only when asked for
}

TEST_F(SetFolder, RefusesAFolderThatIsNotEmptyAndWritesNothing) {
  fs::create_directory(dir_ / "out");
  write_file(dir_ / "out" / "old.dis", "old");
  write_file(dir_ / "file", "a file");
  for (std::string folder : {out(), out() + "/", utf8(dir_ / "file")}) {
    set_folder_writer writer;
    EXPECT_EQ(said(writer, [&] { EXPECT_FALSE(writer.open(folder)); }),
              "The output folder " + folder +
                  (folder.ends_with("file") ? " is not a folder\n" : " is not empty\n"));
    manifest_workbook r = record_of({"SCOTT", "Sales", "doc"}, 1);
    EXPECT_FALSE(writer.add(r, bytes_of("doc"), 3));
    EXPECT_FALSE(writer.commit());
  }
  EXPECT_EQ(tree(dir_.path()),
            (std::vector<std::string>{"file = a file", "out", "out/old.dis = old"}));
}

TEST_F(SetFolder, RefusesAFolderItCannotTakeThePlaceOf) {
  for (std::string folder : {utf8(dir_ / "."), std::string(".")}) {
    set_folder_writer writer;
    EXPECT_EQ(said(writer, [&] { EXPECT_FALSE(writer.open(folder)); }),
              "The output file was not opened\n")
        << folder;
  }
  // The system's reason, when the folder cannot be made.
  std::string missing_parent = utf8(dir_ / "missing" / "out");
  set_folder_writer writer;
  EXPECT_EQ(said(writer, [&] { EXPECT_FALSE(writer.open(missing_parent)); }),
            "The output folder " + missing_parent +
                " could not be made: " + missing_folder_reason() + "\n");
  EXPECT_TRUE(names_in(dir_.path()).empty());
}

TEST_F(SetFolder, LeavesNothingBehindWhenNotCommitted) {
  {
    set_folder_writer writer;
    ASSERT_TRUE(writer.open(out(), true));
    manifest_workbook r = record_of({"SCOTT", "Sales", "doc"}, 1);
    ASSERT_TRUE(writer.add(r, bytes_of("doc"), 3));
    ASSERT_TRUE(writer.add_share({r.file, "JONES", "U", 1}));
    std::vector<std::string> names = names_in(dir_.path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].starts_with(".out.eulcp-")) << names[0];
    EXPECT_EQ(names[0].size(), std::string(".out.eulcp-").size() + 8);
  }
  EXPECT_TRUE(names_in(dir_.path()).empty());
}

TEST_F(SetFolder, RefusesAFileThatDiffersFromItsRecord) {
  std::vector<manifest_workbook> records =
      write_set({{"SCOTT", "a", "document a"}, {"SCOTT", "b", "document b"}});
  const std::string path_a = system_path(out() + "/SCOTT/a.dis");
  const std::string not_matching =
      "The file " + system_path("SCOTT/a.dis") + " does not match workbooks.csv\n";
  struct tamper_case {
    std::string name;
    std::string content;  // of a.dis
    std::string message;
  };
  const tamper_case cases[] = {
      {"OneByteChanged", "document A", not_matching},
      {"OneByteAdded", "document a!", not_matching},
      {"OneByteLess", "document ", not_matching},
      {"Empty", "", not_matching},
  };
  set_folder_reader reader;
  ASSERT_TRUE(reader.open(out()));
  for (const tamper_case& c : cases) {
    write_file(dir_ / "out" / "SCOTT" / "a.dis", c.content);
    std::string block;
    EXPECT_EQ(said(reader, [&] { EXPECT_FALSE(read_document(reader, records[0], block)); }),
              c.message)
        << c.name;
  }
  fs::remove(dir_ / "out" / "SCOTT" / "a.dis");
  std::string block;
  EXPECT_EQ(said(reader, [&] { EXPECT_FALSE(read_document(reader, records[0], block)); }),
            "unable to open " + path_a + "\n");
  // The other workbook is as it was.
  EXPECT_EQ(said(reader, [&] { EXPECT_TRUE(read_document(reader, records[1], block)); }), "");
}

// The records are read again from the manifest as the load goes: one whose bytes are no longer
// those that were checked is refused, also when it stays as long. Where the system lets nobody
// write a file that is open for reading, it cannot change.
TEST_F(SetFolder, RefusesARecordThatChangedSinceTheManifestWasChecked) {
  write_set({{"SCOTT", "a", "document a"}, {"SCOTT", "b", "document b"}});
  set_folder_reader reader;
  ASSERT_TRUE(reader.open(out()));
  manifest_workbook r;
  ASSERT_EQ(reader.next_workbook(r, false), set_folder_reader::next::record);
  reader.rewind();
  std::string manifest = read_file(dir_ / "out" / "workbooks.csv");
  std::size_t at = manifest.find("SCOTT/b.dis");
  ASSERT_NE(at, std::string::npos);
  manifest.replace(at, 11, "../../x.dis");
  write_file(dir_ / "out" / "workbooks.csv", manifest);
  if (read_file(dir_ / "out" / "workbooks.csv") != manifest) {
    // Windows: the reader holds the manifest so that nobody may write it meanwhile.
    EXPECT_EQ(reader.next_workbook(r, false), set_folder_reader::next::record);
    EXPECT_EQ(reader.next_workbook(r, false), set_folder_reader::next::record);
    EXPECT_EQ(r.file, "SCOTT/b.dis");
    return;
  }
  EXPECT_EQ(
      said(reader,
           [&] { EXPECT_EQ(reader.next_workbook(r, false), set_folder_reader::next::failed); }),
      "The folder's workbooks.csv changed while it was loaded\n");
}

TEST_F(SetFolder, SaysWhenTheFolderHoldsNoManifest) {
  fs::create_directory(dir_ / "out");
  write_file(dir_ / "out" / "shares.csv", "file,grantee\r\n");
  for (std::string folder : {out(), out() + "/"}) {
    set_folder_reader reader;
    EXPECT_EQ(said(reader, [&] { EXPECT_FALSE(reader.open(folder)); }),
              "The folder " + folder + " holds no workbooks.csv\n");
  }
  // A folder that is not there is told as such, also below a folder that is not there.
  for (std::string folder : {utf8(dir_ / "missing"), utf8(dir_ / "missing" / "below")}) {
    set_folder_reader reader;
    EXPECT_EQ(said(reader, [&] { EXPECT_FALSE(reader.open(folder)); }),
              "The folder " + folder + " does not exist\n");
  }
  fs::create_directory(dir_ / "out" / "workbooks.csv");
  set_folder_reader reader;
  EXPECT_EQ(said(reader, [&] { EXPECT_FALSE(reader.open(out())); }),
            "unable to open " + system_path(out() + "/workbooks.csv") + "\n");
}

TEST_F(SetFolder, PrintsWhatIsWrongWithAManifest) {
  const std::string header = workbooks_header();
  const std::string sha = std::string(64, '0');
  const std::string good = "SCOTT/a.dis,SCOTT,a,1," + sha + ",,,,,,,,,,,\r\n";
  struct manifest_case {
    std::string name;
    std::string workbooks;
    std::string shares;  // none when empty
    std::string message;
  };
  const manifest_case cases[] = {
      {"FieldCount", header + good + "a,b,c\r\n", "",
       "workbooks.csv line 3: 3 fields where 16 were expected\n"},
      {"NotANumber", header + "SCOTT/a.dis,SCOTT,a,12x," + sha + ",,,,,,,,,,,\r\n", "",
       "workbooks.csv line 2: bytes is not a number: 12x\n"},
      {"UnknownColumn", "file,owner,name,bytes,sha256,colour\r\n", "",
       "workbooks.csv line 1: unknown column colour\n"},
      {"Outside", header + good + "../x.dis,SCOTT,a,1," + sha + ",,,,,,,,,,,\r\n", "",
       "workbooks.csv line 3: the file ../x.dis is outside the folder\n"},
      {"SharesOutside", header + good, "file,grantee\r\n/etc/passwd,X\r\n",
       "shares.csv line 2: the file /etc/passwd is outside the folder\n"},
      {"SharesOfNoWorkbook", header + good, "file,grantee\r\nSCOTT/b.dis,X\r\n",
       "shares.csv line 2: the file SCOTT/b.dis is not in workbooks.csv\n"},
      {"SharesFieldCount", header + good, "file,grantee\r\nSCOTT/a.dis\r\n",
       "shares.csv line 2: 1 field where 2 were expected\n"},
  };
  for (const manifest_case& c : cases) {
    scratch_dir dir;
    write_file(dir / "workbooks.csv", c.workbooks);
    if (!c.shares.empty()) write_file(dir / "shares.csv", c.shares);
    set_folder_reader reader;
    EXPECT_EQ(said(reader, [&] { EXPECT_FALSE(reader.open(utf8(dir.path()))); }), c.message)
        << c.name;
  }
}

}  // namespace
}  // namespace eulcp::testing
