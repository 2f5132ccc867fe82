#include <gtest/gtest.h>

#include "test_support.h"

namespace eulcp::testing {
namespace {

TEST(Smoke, CopiesAWorkbookWithinOneEul) {
  scratch_dir dir;
  eul_file eul(dir / "v4.db", eul_version::v4);
  eul.add_user(1, "SCOTT");
  eul.add_v4_document(10, "Sales", 1, every_byte_value(300));
  process_result r = run_eulcp({"fromuser=" + eul.connect_text("scott"), "workbook=sales",
                                "toschema=SCOTT", "file=" + utf8(dir / "wb"), "action=both"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(eul.blob("select DOC_DOCUMENT from EUL4_DOCUMENTS where DOC_NAME='Sales_NEW'"),
            every_byte_value(300));
}

}  // namespace
}  // namespace eulcp::testing
