#include "transfer/sets/set_selection.h"

#include <gtest/gtest.h>

#include <string>

namespace eulcp {
namespace {

// A member that the list shows again (a users table that repeats an EU_ID) is one member, with
// the owner shown first; each member keeps its id, its owner and whether it is shared.
TEST(SetMembers, KeepsEachMemberOnceWithItsOwner) {
  set_members members;
  const std::int64_t count = 5000;
  for (std::int64_t id = 1; id <= count; ++id)
    EXPECT_TRUE(members.add(id, id % 2 ? "SCOTT" : "JONES", "unused", id % 3 == 0, false));
  EXPECT_FALSE(members.add(7, "SCOTT2", "again", false, false));
  members.selected();
  ASSERT_EQ(members.size(), static_cast<std::size_t>(count));
  set_member m = members[6];
  EXPECT_EQ(m.doc_id, 7);
  EXPECT_EQ(m.owner, "SCOTT");
  EXPECT_FALSE(m.shared);
  EXPECT_EQ(m.name, "");
  EXPECT_TRUE(members[2].shared);
  EXPECT_EQ(members[2].owner, "SCOTT");
  EXPECT_EQ(members[1].owner, "JONES");
}

// A version 3 member has no id: its name is kept.
TEST(SetMembers, KeepsAVersion3MembersName) {
  set_members members;
  EXPECT_TRUE(members.add(0, "SCOTT", "Sales", false, true));
  EXPECT_TRUE(members.add(0, "", "Orphan", false, true));
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].name, "Sales");
  EXPECT_EQ(members[1].name, "Orphan");
  EXPECT_EQ(members[1].owner, "");
}

}  // namespace
}  // namespace eulcp
