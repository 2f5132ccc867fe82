// One spelling for each file of a manifest, whichever way its author wrote it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer/folder/manifest.h"

namespace eulcp {
namespace {

// shares.csv's spelling finds the record of workbooks.csv that spells its file otherwise, and
// both are read in the plain spelling.
TEST(ManifestSpelling, ReadsEachFileInItsPlainSpelling) {
  const std::string workbooks_text =
      "file,owner,name,bytes,sha256\r\nSCOTT//./Sales.dis,SCOTT,Sales,5," + std::string(64, 'a') +
      "\r\n";
  std::vector<manifest_workbook> workbooks;
  manifest_problem problem;
  ASSERT_TRUE(read_workbooks_manifest(workbooks_text, workbooks, problem)) << problem.what;
  ASSERT_EQ(workbooks.size(), 1u);
  EXPECT_EQ(workbooks[0].file, "SCOTT/Sales.dis");
  std::vector<manifest_share> shares;
  ASSERT_TRUE(
      read_shares_manifest("file,grantee,ap_type,priv_level\r\n./SCOTT/Sales.dis,KING,GD,1\r\n",
                           workbooks, shares, problem))
      << problem.what;
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].file, "SCOTT/Sales.dis");
}

}  // namespace
}  // namespace eulcp
