#include "db/connect_text.h"

#include <gtest/gtest.h>

namespace eulcp {
namespace {

struct split_case {
  std::string_view text;
  std::string_view user;
  std::string_view password;
  std::string_view identifier;
  bool has_identifier;
  bool external;
};

constexpr split_case split_cases[] = {
    {"scott/tiger@orcl", "scott", "tiger", "orcl", true, false},
    {"scott/tiger", "scott", "tiger", "", false, false},
    // A quoted password may hold the characters that otherwise end it.
    {"scott/\"p@ss/w\"@orcl", "scott", "p@ss/w", "orcl", true, false},
    {"scott/\"p@ss/w\"", "scott", "p@ss/w", "", false, false},
    {"scott@orcl", "scott", "", "orcl", true, false},
    {"scott", "scott", "", "", false, false},
    {"scott/", "scott", "", "", false, false},
    {"/", "", "", "", false, true},
    {"/@orcl", "", "", "orcl", true, true},
    // EZConnect: the identifier's own '/' and ':' belong to it, with or without a password.
    {"scott/tiger@dbhost:1521/orclpdb", "scott", "tiger", "dbhost:1521/orclpdb", true, false},
    {"scott@dbhost:1521/orclpdb", "scott", "", "dbhost:1521/orclpdb", true, false},
    {"scott/tiger@//dbhost.example.com:1521/orclpdb", "scott", "tiger",
     "//dbhost.example.com:1521/orclpdb", true, false},
    {"/@dbhost:1521/orclpdb", "", "", "dbhost:1521/orclpdb", true, true},
    {"sys/x@sqlite:build/demo/v4.db", "sys", "x", "sqlite:build/demo/v4.db", true, false},
};

TEST(ConnectText, SplitsAsOracleToolsDo) {
  for (const split_case& c : split_cases) {
    SCOPED_TRACE(c.text);
    connect_parts parts = split_connect_text(c.text);
    EXPECT_EQ(parts.user, c.user);
    EXPECT_EQ(parts.password, c.password);
    EXPECT_EQ(parts.identifier, c.identifier);
    EXPECT_EQ(parts.has_identifier, c.has_identifier);
    EXPECT_EQ(parts.external, c.external);
  }
}

}  // namespace
}  // namespace eulcp
