#include "db/connect_text.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(ConnectText, NamesAPasswordWhenASlashComesFirst) {
  for (std::string_view text : {"scott/tiger@orcl", "scott/", "scott/\"p@ss\"", "/", "/@orcl"})
    EXPECT_TRUE(split_connect_text(text).names_password) << text;
  for (std::string_view text : {"scott@orcl", "scott", "scott@db/x", "", "@orcl"})
    EXPECT_FALSE(split_connect_text(text).names_password) << text;
}

// Only the password goes: the user name that the messages show, and the rest, stay.
TEST(ConnectText, WipesThePasswordWhereItLies) {
  struct wipe_case {
    std::string_view text;
    std::string_view wiped;
  };
  using namespace std::string_view_literals;
  const wipe_case cases[] = {
      {"scott/tiger@orcl", "scott/\0\0\0\0\0@orcl"sv},
      {"scott/\"p@ss/w\"@orcl", "scott/\"\0\0\0\0\0\0\"@orcl"sv},
      {"scott/tiger", "scott/\0\0\0\0\0"sv},
      {"scott/tiger@sqlite:a/b.db", "scott/\0\0\0\0\0@sqlite:a/b.db"sv},
      {"scott@orcl", "scott@orcl"},
      {"scott/", "scott/"},
      {"/@orcl", "/@orcl"},
  };
  for (const wipe_case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text(c.text);
    wipe_password(text);
    EXPECT_EQ(text, c.wiped);
    EXPECT_EQ(connect_user_name(text), connect_user_name(c.text));
  }
}

}  // namespace
}  // namespace eulcp
