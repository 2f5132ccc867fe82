// The stand-in client's script: which answer each call gets.
//
//   # a comment
//   when <text>        a rule for the calls whose key contains <text>; keys are "sql " and the
//                      statement text, "attach " and the identifier, "logon " and the user
//                      ("logon /" for external logons), "commit", "rollback", "env"; a rule
//                      whose <text> begins with "prepare " answers only the prepare of a text
//                      that holds the rest, and one with "attr " only OCIAttrGet ("attr 457")
//   row                a row of a SELECT's answer, its values on the lines that follow:
//   int <n> | text <chars> | null | bytes <n> (n bytes, each byte value in turn) | hex <digits>
//   error <code> <text>   the call fails with this error record; in a rule with rows, the fetch
//                      after the last row fails with it. A prepare fails only for a client's
//                      reason (ORA-01019, ORA-24xxx); any other code in a "prepare " rule is the
//                      server's, which it reports at the execute
//   info <code> <text>    the call succeeds with information (OCI_SUCCESS_WITH_INFO) and this
//                      record: a logon, an execute, a commit or a rollback
//   nodata             the call answers OCI_NO_DATA
//   count <n>          the rows an INSERT, UPDATE or DELETE changed (else 1 for an INSERT, 0 for
//                      the others)
//   password <hex>     a logon rule: the logon succeeds only with the password whose FNV-1a
//                      checksum these 8 hex digits are, and fails with ORA-01017 with any other
//                      (so that not even the script puts the password into the program's memory)
//   block              the execute (or attach) waits until OCIBreak is called on its service
//                      context (or server), then fails with ORA-01013; a break before the wait
//                      began does not count, and without one the call fails after a minute. In
//                      a rule for "break", OCIBreak breaks the call and then hangs for 30 s
//
// The rule "when database" tells what the server is like, on lines of its own:
//   charset <name>     the database character set (else AL32UTF8); a text bound and read back
//                      (select :b0 from DUAL) comes back with each character it lacks as "?"
//   compare linguistic the client's NLS_COMP=LINGUISTIC with a caseless sort: "=" ignores
//                      letter case until the session sets NLS_COMP=BINARY NLS_SORT=BINARY
//   stored <name>      a DOC_NAME that EUL4_DOCUMENTS holds: a change whose text compares
//                      DOC_NAME=:bN writes "  matches <name>" for each one it meets, and a DELETE
//                      from EUL4_DOCUMENTS without a count changes that many rows
//
// In <chars> and <text>, \n, \t and \\ stand for a newline, a tab and a backslash. A rule is
// used once while a later rule also matches; the last matching rule answers every call after.
// A call that no rule matches succeeds; a SELECT without a rule finds no row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace standin {

struct value {
  enum class kind { null, integer, bytes } type = kind::null;
  std::int64_t integer = 0;
  std::string bytes;
};

using row = std::vector<value>;

struct rule {
  std::string key;
  std::vector<row> rows;
  bool fails = false;
  int code = 0;
  std::string text;
  bool no_data = false;
  bool blocks = false;
  std::optional<std::uint64_t> count;
  std::optional<std::uint32_t> password;  // its checksum
  bool informs = false;
  int info_code = 0;
  std::string info_text;
  // "when database"
  std::string charset = "AL32UTF8";
  bool linguistic = false;
  std::vector<std::string> stored;
  bool used = false;
};

class script {
 public:
  // An unreadable or missing file is an empty script; a malformed line is an error text.
  static script load(const std::string& path, std::string& problem);

  // The rule that answers a call with this key, or null; the rules that begin with "prepare ",
  // "attr " or "database" answer only the keys that begin so.
  const rule* answer(const std::string& key);

 private:
  std::vector<rule> rules_;
};

}  // namespace standin
