/*
 * Feeds tables of command lines to scan_arguments and password_parts and compares the results with
 * written-out expectations. One table fixes the verdicts, a second the option values of accepted
 * scans, a third the edge of each capacity and a fourth the places of passwords; two plain tests
 * check the key table and the required options. with_required supplies a complete command line, so
 * that a case need only add what it is about. The PrintTo overloads make failures readable, and
 * each stands in the namespace of its type, where GoogleTest looks it up.
 */
#include "cli/run_options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace eulcp {

void PrintTo(scan_verdict v, std::ostream* os) {
  // Indexed by the enumerator's value, so the names must keep the order of scan_verdict:
  // help_refused is 3 and takes the fourth name. A new enumerator needs its name at the same
  // position.
  static constexpr const char* names[] = {"go_on",        "usage",          "help",
                                          "help_refused", "value_too_long", "version"};
  *os << names[static_cast<int>(v)];
}

// Prints each field that operator== compares. A field left out here could make a failed comparison
// show two identical texts.
void PrintTo(const run_options& o, std::ostream* os) {
  // An option that was not given prints as absent, one given with nothing after its key as "". The
  // scan tells the two apart: an empty touser= is enough to let -v3 through, an absent one is not.
  auto text = [os](const char* key, const std::optional<std::string>& v) {
    *os << key << (v ? "\"" + *v + "\" " : std::string("absent "));
  };
  text("fromuser=", o.fromuser);
  text("touser=", o.touser);
  text("workbook=", o.workbook);
  text("toschema=", o.toschema);
  text("fromschema=", o.fromschema);
  text("file=", o.file);
  text("action=", o.action);
  *os << "help=" << o.help << " replace=" << o.replace << " v3=" << o.v3 << " version=" << o.version
      << " csv=" << o.csv << " verify=" << o.verify << " keepshares=" << o.keepshares
      << " all=" << o.all << " copyshares=" << o.copyshares;
}

void PrintTo(const argument_part& p, std::ostream* os) {
  *os << "{argument " << p.argument << ", from " << p.from << ", count " << p.count << "}";
}

namespace {

using args = std::vector<std::string>;

scan_result scan(const args& list) {
  // The views borrow from `list`, which outlives the call. The result keeps none of them: its
  // options are strings of their own, and too_long_key names a key of the rule table, so it can be
  // returned after the views are gone.
  std::vector<std::string_view> views(list.begin(), list.end());
  return scan_arguments(views);
}

// The five options every run needs, after whatever a case puts in front of them.
args with_required(args front) {
  // The last value of a key wins, so a value put in front for one of these five keys is replaced
  // here: a fromuser= of 51 characters becomes u/p@db and passes the capacity check. A value that
  // must survive has to be appended afterwards, as with_value does. Flags in front stay on, since
  // nothing here turns them off.
  for (const char* a : {"fromuser=u/p@db", "workbook=wb", "toschema=S", "file=f", "action=dump"})
    front.emplace_back(a);
  return front;
}

// One command line and the verdict it must get. `what` names the case in GoogleTest's output and
// in the failure message.
struct verdict_case {
  const char* what;
  args arguments;
  scan_verdict verdict;
};
// Without an overload GoogleTest would show the bytes of the struct instead of the name of the
// case.
void PrintTo(const verdict_case& c, std::ostream* os) {
  *os << c.what;
}

class verdicts : public ::testing::TestWithParam<verdict_case> {};

TEST_P(verdicts, OfTheScan) {
  const verdict_case& c = GetParam();
  // Compares the verdict alone, because a scan that ends early leaves its options half filled. The
  // values of accepted command lines are compared in the `values` tests.
  EXPECT_EQ(scan(c.arguments).verdict, c.verdict) << c.what;
}

// Many cases break two rules at once and so fix which one answers first: an unknown argument, then
// -help, -version, -v3 without touser=, missing or clashing options, and last the capacities. With
// -keepshares and -v3 but neither -replace nor touser=, for example, the -v3 check comes first and
// gives help_refused. Other cases stop a key short, as -he does, which matches nothing, or run
// past it, as -helpme does, which still matches -help. The -all cases fix which requirements a set
// drops and which it keeps.
INSTANTIATE_TEST_SUITE_P(
    OptionScan, verdicts,
    ::testing::Values(
        verdict_case{"no arguments at all", {}, scan_verdict::usage},
        verdict_case{"the five required options", with_required({}), scan_verdict::go_on},
        verdict_case{"-help with the five", with_required({"-help"}), scan_verdict::help},
        verdict_case{"/? alone", {"/?"}, scan_verdict::help},
        verdict_case{"-help alone", {"-help"}, scan_verdict::help},
        verdict_case{"-helpme counts as -help", {"-helpme"}, scan_verdict::help},
        verdict_case{"/?x counts as /?", {"/?x"}, scan_verdict::help},
        verdict_case{"-he stops short of -help", with_required({"-he"}), scan_verdict::usage},
        verdict_case{"keys are case-sensitive", with_required({"-HELP"}), scan_verdict::usage},
        verdict_case{"FROMUSER= is no key", with_required({"FROMUSER=x"}), scan_verdict::usage},
        verdict_case{"fromuser without =", with_required({"fromuser"}), scan_verdict::usage},
        verdict_case{"an empty argument", with_required({""}), scan_verdict::usage},
        verdict_case{"ifile= of the help is no key", with_required({"ifile=x"}),
                     scan_verdict::usage},
        verdict_case{"filename=x is not file=", with_required({"filename=x"}), scan_verdict::usage},
        verdict_case{"-help after an unknown argument", {"ifile=x", "-help"}, scan_verdict::usage},
        verdict_case{"-help before an unknown argument", {"-help", "ifile=x"}, scan_verdict::usage},
        verdict_case{"an unknown argument ends the scan before the -v3 check",
                     {"-v3", "bogus"},
                     scan_verdict::usage},
        verdict_case{"-v3 without touser=", with_required({"-v3"}), scan_verdict::help_refused},
        verdict_case{"-v3x without touser=", with_required({"-v3x"}), scan_verdict::help_refused},
        verdict_case{"-v3 with an empty touser=", with_required({"-v3", "touser="}),
                     scan_verdict::go_on},
        verdict_case{"-help wins over -v3 without touser=", {"-v3", "-help"}, scan_verdict::help},
        verdict_case{"-v3 with touser= but a required option missing",
                     {"-v3", "touser=t"},
                     scan_verdict::usage},
        verdict_case{"action= is not judged by the scan", with_required({"action=Dump"}),
                     scan_verdict::go_on},
        verdict_case{"toschema= is needed for a dump too",
                     {"fromuser=u", "workbook=w", "file=f", "action=dump"},
                     scan_verdict::usage},
        verdict_case{"an empty file= counts as given",
                     {"fromuser=u", "workbook=w", "toschema=s", "file=", "action=dump"},
                     scan_verdict::go_on},
        verdict_case{"-help ends the scan before any capacity check",
                     with_required({"-help", "fromuser=" + std::string(51, 'u')}),
                     scan_verdict::help},
        verdict_case{"-version alone", {"-version"}, scan_verdict::version},
        verdict_case{"-version with the five", with_required({"-version"}), scan_verdict::version},
        verdict_case{"-versions counts as -version", {"-versions"}, scan_verdict::version},
        verdict_case{"-vers stops short of -version", with_required({"-vers"}),
                     scan_verdict::usage},
        verdict_case{"-v is neither -v3 nor -version", with_required({"-v"}), scan_verdict::usage},
        verdict_case{
            "-version answers before the -v3 check", {"-v3", "-version"}, scan_verdict::version},
        verdict_case{"-version answers before a capacity check",
                     with_required({"-version", "fromuser=" + std::string(51, 'u')}),
                     scan_verdict::version},
        verdict_case{"-help wins over -version", {"-version", "-help"}, scan_verdict::help},
        verdict_case{
            "-version after an unknown argument", {"bogus", "-version"}, scan_verdict::usage},
        verdict_case{"a too-long value that a later one of its key replaces",
                     with_required({"fromuser=" + std::string(51, 'u')}), scan_verdict::go_on},
        verdict_case{
            "a list needs only fromuser=", {"fromuser=u", "action=list"}, scan_verdict::go_on},
        verdict_case{
            "a list without fromuser=", {"action=list", "workbook=w"}, scan_verdict::usage},
        verdict_case{"a list with -v3 needs no touser=",
                     {"-v3", "fromuser=u", "action=list"},
                     scan_verdict::go_on},
        verdict_case{"only action=list itself is a list",
                     {"fromuser=u", "action=List"},
                     scan_verdict::usage},
        verdict_case{
            "-help wins over a list", {"fromuser=u", "action=list", "-help"}, scan_verdict::help},
        verdict_case{"a list keeps the capacity checks",
                     {"fromuser=u", "action=list", "fromschema=" + std::string(256, 's')},
                     scan_verdict::value_too_long},
        verdict_case{"-keepshares with -replace", with_required({"-replace", "-keepshares"}),
                     scan_verdict::go_on},
        verdict_case{"-keepshares without -replace", with_required({"-keepshares"}),
                     scan_verdict::usage},
        verdict_case{"-keepshares without -replace in a list",
                     {"fromuser=u", "action=list", "-keepshares"},
                     scan_verdict::usage},
        verdict_case{"-help wins over -keepshares without -replace",
                     with_required({"-keepshares", "-help"}), scan_verdict::help},
        verdict_case{"-v3 without touser= is answered before -keepshares",
                     with_required({"-keepshares", "-v3"}), scan_verdict::help_refused},
        verdict_case{"-ve stops short of -verify", with_required({"-ve"}), scan_verdict::usage},
        verdict_case{"-cs stops short of -csv", with_required({"-cs"}), scan_verdict::usage},
        verdict_case{"a set's dump needs a folder only",
                     {"fromuser=u", "action=dump", "-all", "file=F"},
                     scan_verdict::go_on},
        verdict_case{"a set's load needs a folder only",
                     {"fromuser=u", "action=load", "-all", "file=F", "touser=t"},
                     scan_verdict::go_on},
        verdict_case{"a set's dump without file=",
                     {"fromuser=u", "action=dump", "-all"},
                     scan_verdict::usage},
        verdict_case{"a set's load without file=",
                     {"fromuser=u", "action=load", "-all", "touser=t"},
                     scan_verdict::usage},
        verdict_case{"a set's both copies without a file",
                     {"fromuser=u", "action=both", "-all", "touser=t"},
                     scan_verdict::go_on},
        verdict_case{"a set needs fromuser=", {"action=both", "-all"}, scan_verdict::usage},
        verdict_case{"a set needs action=", {"fromuser=u", "-all", "file=F"}, scan_verdict::usage},
        verdict_case{"a set's dump of a version 3 EUL needs no touser=",
                     {"fromuser=u", "action=dump", "-all", "-v3", "file=F"},
                     scan_verdict::go_on},
        verdict_case{"a set's both of a version 3 EUL needs touser=",
                     {"fromuser=u", "action=both", "-all", "-v3"},
                     scan_verdict::help_refused},
        verdict_case{"a folder has no version to give -v3",
                     {"fromuser=u", "touser=t", "action=load", "-all", "-v3", "file=F"},
                     scan_verdict::usage},
        verdict_case{"-v3 in a single load stays as it was",
                     with_required({"-v3", "touser=t", "action=load"}), scan_verdict::go_on},
        verdict_case{"-copyshares in a single copy", with_required({"-copyshares"}),
                     scan_verdict::go_on},
        verdict_case{"-copyshares with -v3", with_required({"-copyshares", "-v3", "touser=t"}),
                     scan_verdict::usage},
        verdict_case{"-copyshares with -v3 in a set",
                     {"fromuser=u", "touser=t", "action=both", "-all", "-v3", "-copyshares"},
                     scan_verdict::usage},
        verdict_case{"-al stops short of -all", with_required({"-al"}), scan_verdict::usage},
        verdict_case{"-co stops short of -copyshares", with_required({"-co"}),
                     scan_verdict::usage}));

TEST(OptionScan, NoKeyBeginsWithAnotherKey) {
  // The scan takes the first key an argument begins with: a key that begins with another could
  // never be given.
  std::vector<std::string_view> keys = option_keys();
  // Each pair is tried in both directions, whatever the order of the table. -v3 and -version share
  // only -v, so neither begins with the other; a key -v placed before them would take the
  // arguments of both.
  for (std::string_view a : keys) {
    for (std::string_view b : keys) {
      // Every key begins with itself, so that comparison has to be left out.
      if (a != b) {
        EXPECT_FALSE(a.starts_with(b)) << a << " begins with " << b;
      }
    }
  }
}

// Takes one option away at a time from a command line that is otherwise accepted, so the usage
// verdict can come only from the missing one. This holds for a single workbook's run; a list and a
// set need fewer options and have their own cases among the verdicts.
TEST(OptionScan, EveryRequiredOptionIsNeeded) {
  const args all = with_required({});
  for (std::size_t left_out = 0; left_out < all.size(); ++left_out) {
    // A fresh copy each round, so that exactly one option is missing and not one more with every
    // step.
    args some = all;
    some.erase(some.begin() + static_cast<std::ptrdiff_t>(left_out));
    EXPECT_EQ(scan(some).verdict, scan_verdict::usage) << "without " << all[left_out];
  }
}

// A command line and the whole of the options it must produce. Fields that a case does not name in
// `expected` keep their defaults, absent or false, so a value that lands in a second field as well
// fails the comparison.
struct values_case {
  const char* what;
  args arguments;
  run_options expected;
};
void PrintTo(const values_case& c, std::ostream* os) {
  *os << c.what;
}

class values : public ::testing::TestWithParam<values_case> {};

TEST_P(values, OfTheScan) {
  const values_case& c = GetParam();
  scan_result r = scan(c.arguments);
  // ASSERT ends the case here: the options mean nothing unless the scan accepted the command line,
  // and comparing them would only bury the real failure.
  ASSERT_EQ(r.verdict, scan_verdict::go_on) << c.what;
  EXPECT_EQ(r.options, c.expected) << c.what;
}

// Only the key is cut off, and the rest is kept byte for byte: fromuser= has 9 characters, so
// fromuser=U=1 leaves U=1, with its second '='. Blanks and case survive too, and action=Dump is
// accepted because the scan does not check that the action exists. Flags are the opposite:
// -replaced and -v3x count as -replace and -v3, and the rest of the argument is dropped. The
// designated initializers have to follow the order in which run_options declares its fields.
INSTANTIATE_TEST_SUITE_P(
    OptionScan, values,
    ::testing::Values(values_case{"each key fills its own field",
                                  {"fromuser=a/b@c", "touser=d/e@f", "workbook=Sales", "toschema=T",
                                   "fromschema=F", "file=out.wb", "action=both", "-replace"},
                                  {.fromuser = "a/b@c",
                                   .touser = "d/e@f",
                                   .workbook = "Sales",
                                   .toschema = "T",
                                   .fromschema = "F",
                                   .file = "out.wb",
                                   .action = "both",
                                   .replace = true}},
                      values_case{"the last value wins",
                                  {"fromuser=first", "fromuser=second", "workbook=w", "toschema=s",
                                   "file=f", "action=dump"},
                                  {.fromuser = "second",
                                   .workbook = "w",
                                   .toschema = "s",
                                   .file = "f",
                                   .action = "dump"}},
                      values_case{"values are kept exactly: blanks, case, '=' and an empty file=",
                                  {"fromuser=U=1", "workbook= Sales Report ", "toschema=sCoTt",
                                   "file=", "action=Dump", "fromschema="},
                                  {.fromuser = "U=1",
                                   .workbook = " Sales Report ",
                                   .toschema = "sCoTt",
                                   .fromschema = "",
                                   .file = "",
                                   .action = "Dump"}},
                      values_case{"flags ignore what follows their key and stay on when repeated",
                                  {"-replaced", "-v3x", "-replace", "touser=", "fromuser=u",
                                   "workbook=w", "toschema=s", "file=f", "action=load"},
                                  {.fromuser = "u",
                                   .touser = "",
                                   .workbook = "w",
                                   .toschema = "s",
                                   .file = "f",
                                   .action = "load",
                                   .replace = true,
                                   .v3 = true}},
                      values_case{"-v3 is still -v3 beside -version's key",
                                  with_required({"touser=t", "-v3"}),
                                  {.fromuser = "u/p@db",
                                   .touser = "t",
                                   .workbook = "wb",
                                   .toschema = "S",
                                   .file = "f",
                                   .action = "dump",
                                   .v3 = true}},
                      values_case{"-csv, -verify and -keepshares, each its own, none taken "
                                  "for -v3 or another",
                                  {"-verifyx", "-csv2", "-keepshares", "-replace", "fromuser=u",
                                   "action=list"},
                                  {.fromuser = "u",
                                   .action = "list",
                                   .replace = true,
                                   .csv = true,
                                   .verify = true,
                                   .keepshares = true}},
                      values_case{"-v3 stays -v3 beside -verify",
                                  {"-v3", "fromuser=u", "action=list"},
                                  {.fromuser = "u", .action = "list", .v3 = true}}));

// A key with its '=' and the longest value it may take. The key is used twice: to build the
// argument, and to compare with the key that the scan reports.
struct capacity_case {
  std::string key;
  int capacity;
};
void PrintTo(const capacity_case& c, std::ostream* os) {
  *os << c.key << c.capacity;
}

class capacities : public ::testing::TestWithParam<capacity_case> {};

// The tested value comes last, so that it wins over the required fromuser=.
args with_value(const capacity_case& c, int length) {
  args a = with_required({});
  // `length` counts the value without its key: touser= with length 50 makes an argument of 57
  // characters, and only the 50 are measured against the capacity.
  a.push_back(c.key + std::string(static_cast<std::size_t>(length), 'x'));
  return a;
}

TEST_P(capacities, AreRefusedOneCharacterPastTheEdge) {
  const capacity_case& c = GetParam();
  // A value that fills the capacity exactly is still accepted: for fromuser= 50 characters pass
  // and 51 are refused.
  EXPECT_EQ(scan(with_value(c, c.capacity)).verdict, scan_verdict::go_on);

  scan_result r = scan(with_value(c, c.capacity + 1));
  EXPECT_EQ(r.verdict, scan_verdict::value_too_long);
  // parse_arguments hands this key and capacity to the refusal message, so the right verdict alone
  // is not enough.
  EXPECT_EQ(r.too_long_key, c.key);
  EXPECT_EQ(r.too_long_capacity, c.capacity);
}

// The capacities are written out again instead of being taken from the scan's own rules, so a
// change to a rule fails here until it is made in both places.
INSTANTIATE_TEST_SUITE_P(OptionScan, capacities,
                         ::testing::Values(capacity_case{"fromuser=", 50},
                                           capacity_case{"touser=", 50},
                                           capacity_case{"fromschema=", 255}));

// The parts that are shown as asterisks: the passwords of the connect texts, and nothing else.
TEST(OptionScan, FindsThePasswordsOfTheConnectTexts) {
  struct parts_case {
    const char* name;
    args list;
    std::vector<argument_part> parts;
  };
  // `from` counts from the start of the whole argument, key included: in fromuser=scott/tiger@orcl
  // the key takes 9 characters and scott/ 6, so the password starts at 15 and has 5. A quoted one
  // starts a character later, at 16, and its '@' and '/' do not end it. A key given twice yields
  // both passwords, although the scan keeps only the last value, because both stand on the command
  // line. Texts with an empty password yield no part at all, not one with count 0.
  const parts_case cases[] = {
      {"both texts",
       {"fromuser=scott/tiger@orcl", "workbook=Sales", "touser=blake/T0Secret@sqlite:a/b.db"},
       {{0, 15, 5}, {2, 13, 8}}},
      {"a quoted password, without its quotes", {"fromuser=scott/\"p@ss/w\"@orcl"}, {{0, 16, 6}}},
      {"no identifier", {"touser=scott/tiger"}, {{0, 13, 5}}},
      {"a key given twice", {"fromuser=a/one@x", "fromuser=b/two@y"}, {{0, 11, 3}, {1, 11, 3}}},
      {"no password to hide",
       {"fromuser=scott@orcl", "touser=/@orcl", "fromuser=scott/", "fromuser="},
       {}},
      {"other values keep their slashes",
       {"file=dir/x@y", "workbook=a/b", "fromschema=c/d", "action=load"},
       {}},
  };
  for (const parts_case& c : cases) {
    // All the cases share one test, so the name has to be attached to a failure here; EXPECT_EQ
    // then lets the remaining cases run.
    SCOPED_TRACE(c.name);
    std::vector<std::string_view> views(c.list.begin(), c.list.end());
    // Compares the order too: parts come in the order of their arguments, and `argument` is the
    // index in this list, which has no program path in front.
    EXPECT_EQ(password_parts(views), c.parts);
  }
}

}  // namespace
}  // namespace eulcp
