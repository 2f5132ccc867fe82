#include "engines/password_prompt.h"

#include <gtest/gtest.h>

namespace eulcp {
namespace {

TEST(PasswordPrompt, OnlyForAUserWithoutAPassword) {
  for (std::string_view text : {"scott@orcl", "scott@dbhost:1521/orclpdb", "scott"})
    EXPECT_TRUE(asks_for_password(split_connect_text(text))) << text;
  // A password given, even an empty one; external authentication; no user at all.
  for (std::string_view text :
       {"scott/tiger@orcl", "scott/@orcl", "scott/", "/", "/@orcl", "@orcl", ""})
    EXPECT_FALSE(asks_for_password(split_connect_text(text))) << text;
}

TEST(PasswordPrompt, NamesTheConnectTextAsGiven) {
  EXPECT_EQ(password_prompt("scott@db"), "Password for scott@db: ");
  EXPECT_EQ(password_prompt("Scott@dbhost:1521/orclpdb"),
            "Password for Scott@dbhost:1521/orclpdb: ");
}

}  // namespace
}  // namespace eulcp
