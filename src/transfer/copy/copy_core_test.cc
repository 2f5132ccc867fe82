#include "transfer/copy/copy_core.h"

#include <gtest/gtest.h>

#include <string>

namespace eulcp {
namespace {

// One rule for a single copy and a set's: a copy that replaces nothing takes "_NEW", and its name
// must still fit the 255 bytes of DOC_NAME.
TEST(CopyName, NewCopiesTakeTheSuffixAndMustStillFit) {
  struct name_case {
    std::size_t length;
    bool replace;
    bool fits;
  };
  for (const name_case& c : {name_case{251, false, true}, name_case{252, false, false},
                             name_case{255, true, true}, name_case{0, false, true}}) {
    std::string name(c.length, 'w');
    EXPECT_EQ(copy_name_fits(name, c.replace), c.fits) << c.length << " " << c.replace;
    EXPECT_EQ(copy_name(name, c.replace), c.replace ? name : name + "_NEW");
  }
}

// A single copy replaces every workbook of its name; a set's copy only its owner's.
TEST(CopyStatements, ASetsCopyReplacesOnlyItsOwnersWorkbooks) {
  EXPECT_EQ(&single_copy_statements.insert, &statements::insert_document);
  EXPECT_EQ(&set_copy_statements.insert, &statements::insert_set_document);
  for (const statement* s :
       {&set_copy_statements.delete_shares.untyped, &set_copy_statements.delete_documents.untyped,
        &set_copy_statements.drop_repeated_shares.untyped, &set_copy_statements.move_shares.untyped,
        &set_copy_statements.delete_replaced.untyped})
    EXPECT_NE(s->sql.find("DOC_EU_ID=:b"), std::string_view::npos) << s->name;
  for (const statement* s : {&single_copy_statements.delete_shares.untyped,
                             &single_copy_statements.delete_documents.untyped,
                             &single_copy_statements.drop_repeated_shares.untyped,
                             &single_copy_statements.move_shares.untyped,
                             &single_copy_statements.delete_replaced.untyped})
    EXPECT_EQ(s->sql.find("DOC_EU_ID"), std::string_view::npos) << s->name;
}

}  // namespace
}  // namespace eulcp
