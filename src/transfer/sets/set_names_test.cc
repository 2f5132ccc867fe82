#include "transfer/sets/set_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eulcp {
namespace {

// The first copy of a name and an owner's key is told from the later ones, whichever spelling
// of the owner led to that key, across the table's growth.
TEST(SetNames, TellsTheFirstCopyOfANameAndOwner) {
  set_names names;
  std::vector<std::int64_t> keys{10, 10, 20};  // owners 0 and 1 are one owner in the target
  const std::size_t count = 3000;
  for (std::size_t k = 0; k < count; ++k) {
    // Appended to rather than inserted before: MinGW's GCC 12 sees a false overlap in a literal
    // put in front of a text.
    std::string name(1, 'w');
    name += std::to_string(k % 1000);
    names.add(name, static_cast<std::uint32_t>(k % 3));
  }
  ASSERT_EQ(names.size(), count);
  EXPECT_EQ(names.name(1001), "w1");
  EXPECT_EQ(names.owner(1001), 2u);
  set_names::firsts firsts(names, [&](std::size_t k) { return keys[names.owner(k)]; });
  std::size_t first = 0;
  for (std::size_t k = 0; k < count; ++k) first += firsts.mark(k) ? 1 : 0;
  // Each name comes with each owner once; owners 0 and 1 take one key.
  EXPECT_EQ(first, 2000u);
  EXPECT_FALSE(firsts.mark(0));
}

}  // namespace
}  // namespace eulcp
