/*
 * Turns Oracle's forms in a statement into ones that SQLite can prepare, copying quoted literals
 * untouched. to_sqlite_dialect looks for the CONNECT BY tail first, because rewrite_into needs
 * level_limit to decide what a NAME.nextval becomes. rewrite_into then goes from left to right,
 * appending to one shared sqlite_text and calling itself for the expression inside a TO_CHAR,
 * which keeps the sequences in text order. A form it does not recognise is copied as it stands.
 */
#include "sqlite/sqlite_dialect.h"

#include <cctype>
#include <optional>

#include "db/sql_text.h"

namespace eulcp {
namespace {

// Text of fixed width, largest unit first, so that comparing two such strings compares their
// times.
constexpr std::string_view local_time = "strftime('%Y-%m-%d %H:%M:%S','now','localtime')";

std::size_t skip_blanks(std::string_view sql, std::size_t i) {
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  return i;
}

// Oracle's date format elements that strftime can say; anything else keeps TO_CHAR as written.
std::optional<std::string> strftime_format(std::string_view oracle) {
  struct element {
    std::string_view oracle;
    std::string_view strftime;
  };
  static constexpr element elements[] = {{"YYYY", "%Y"}, {"MM", "%m"}, {"DD", "%d"},
                                         {"HH24", "%H"}, {"MI", "%M"}, {"SS", "%S"}};
  // Neither a percent sign nor a quote is in this list, so a format holding one is refused and
  // cannot disturb the strftime literal built from it.
  constexpr std::string_view punctuation = " -:/.,";
  std::string out;
  for (std::size_t i = 0; i < oracle.size();) {
    if (punctuation.find(oracle[i]) != std::string_view::npos) {
      out.push_back(oracle[i++]);
      continue;
    }
    const element* found = nullptr;
    // No element is the beginning of another, so at most one matches. "YYYY-MM-DD HH24:MI" becomes
    // "%Y-%m-%d %H:%M", while "HH:MI" fails at its HH and gives none.
    for (const element& e : elements)
      if (equal_ignoring_case(oracle.substr(i, e.oracle.size()), e.oracle)) found = &e;
    if (found == nullptr) return std::nullopt;
    out.append(found->strftime);
    i += found->oracle.size();
  }
  return out;
}

struct to_char_call {
  // A view into the statement's text, valid only as long as that text is.
  std::string_view argument;
  std::optional<std::string> format;  // for strftime; none for a number's text
  std::size_t end = 0;                // just past the closing parenthesis
};

// TO_CHAR(EXPRESSION,'FORMAT') or TO_CHAR(NUMBER) whose name ends at `i`.
std::optional<to_char_call> to_char_at(std::string_view sql, std::size_t i) {
  std::size_t open = skip_blanks(sql, i);
  if (open >= sql.size() || sql[open] != '(') return std::nullopt;
  // Counted from inside the call's own parenthesis: a closing one met at depth 0 ends the call,
  // and in TO_CHAR(NVL(A,B),'YYYY') the comma inside NVL is at depth 1 and passed over.
  int depth = 0;
  std::size_t comma = std::string_view::npos;
  for (std::size_t k = open + 1; k < sql.size() && comma == std::string_view::npos; ++k) {
    char c = sql[k];
    if (c == '\'')
      k = literal_end(sql, k) - 1;
    else if (c == '(')
      ++depth;
    else if (c == ')' && depth-- == 0)
      return to_char_call{sql.substr(open + 1, k - open - 1), std::nullopt, k + 1};
    else if (c == ',' && depth == 0)
      comma = k;
  }
  if (comma == std::string_view::npos) return std::nullopt;
  std::size_t quote = skip_blanks(sql, comma + 1);
  if (quote >= sql.size() || sql[quote] != '\'') return std::nullopt;
  std::size_t literal = literal_end(sql, quote);
  std::size_t close = skip_blanks(sql, literal);
  // The length test keeps a lone opening quote from passing as its own closing one, which would
  // make the length below wrap around. A third argument fails the test for the closing
  // parenthesis.
  if (literal - quote < 2 || sql[literal - 1] != '\'' || close >= sql.size() || sql[close] != ')')
    return std::nullopt;
  std::optional<std::string> format = strftime_format(sql.substr(quote + 1, literal - quote - 2));
  if (!format) return std::nullopt;
  return to_char_call{sql.substr(open + 1, comma - open - 1), std::move(*format), close + 1};
}

// Names the counting table's column and is used in each sequence's offset, so both must take it
// from here.
constexpr std::string_view level_column = "EULCP_LEVEL";

// Where " connect by level<=" begins outside literals, and the placeholder that follows it; npos
// when the text has no such tail.
std::size_t connect_by_level(std::string_view sql, std::string& limit) {
  for (std::size_t i = 0; i < sql.size(); ++i) {
    if (sql[i] == '\'') {
      i = literal_end(sql, i) - 1;
      continue;
    }
    if (!word_at(sql, i, "connect")) continue;
    std::size_t k = skip_blanks(sql, i + 7);
    if (!word_at(sql, k, "by")) continue;
    k = skip_blanks(sql, k + 2);
    if (!word_at(sql, k, "level")) continue;
    k = skip_blanks(sql, k + 5);
    if (sql.substr(k, 2) != "<=") continue;
    k = skip_blanks(sql, k + 2);
    std::size_t end = k + 1;
    while (end < sql.size() && is_word_char(sql[end])) ++end;
    // The placeholder has to end the text, blanks aside, since the caller drops everything from
    // the returned position on. With nothing after "<=", k equals the size, and the first test
    // stops before sql[k] is read.
    if (k >= sql.size() || sql[k] != ':' || skip_blanks(sql, end) != sql.size()) continue;
    limit = std::string(sql.substr(k, end - k));
    return i;
  }
  return std::string_view::npos;
}

void rewrite_into(std::string_view sql, sqlite_text& out) {
  for (std::size_t i = 0; i < sql.size();) {
    char c = sql[i];
    if (c == '\'') {
      std::size_t end = literal_end(sql, i);
      out.text.append(sql.substr(i, end - i));
      i = end;
      continue;
    }
    // A word begins only where no word character or colon precedes it, so a placeholder such as
    // :sysdate is copied character by character and never rewritten.
    if (!is_word_char(c) || (i > 0 && (is_word_char(sql[i - 1]) || sql[i - 1] == ':'))) {
      out.text.push_back(c);
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < sql.size() && is_word_char(sql[end])) ++end;
    std::string_view word = sql.substr(i, end - i);
    constexpr std::string_view nextval = ".nextval";
    std::optional<to_char_call> to_char;
    if (equal_ignoring_case(word, "sysdate")) {
      out.text.append(local_time);
    } else if (equal_ignoring_case(sql.substr(end, nextval.size()), nextval) &&
               (end + nextval.size() == sql.size() || !is_word_char(sql[end + nextval.size()]))) {
      // Each occurrence gets its own number, even for a repeated name: S.nextval,S.nextval becomes
      // :nextval_1,:nextval_2 and S is listed twice.
      out.sequences.emplace_back(word);
      std::string parameter =
          std::string(sequence_parameter) + std::to_string(out.sequences.size());
      // With a level limit the parameter is the first of the values taken at once, and the row's
      // level picks its own: 100 at level 3 gives 100+3-1 = 102.
      if (out.level_limit.empty())
        out.text.append(parameter);
      else
        out.text.append("(" + parameter + "+" + std::string(level_column) + "-1)");
      end += nextval.size();
    } else if (equal_ignoring_case(word, "to_char") && (to_char = to_char_at(sql, end))) {
      // The expression may hold rewrites of its own.
      out.text.append(to_char->format ? "strftime('" + *to_char->format + "'," : "CAST(");
      rewrite_into(to_char->argument, out);
      out.text.append(to_char->format ? ")" : " AS TEXT)");
      end = to_char->end;
    } else {
      // A TO_CHAR that was refused also comes here: only its name is copied, and the loop goes on
      // into its arguments, where a sysdate is still rewritten.
      out.text.append(word);
    }
    i = end;
  }
}

}  // namespace

sqlite_text to_sqlite_dialect(std::string_view sql) {
  sqlite_text out;
  out.text.reserve(sql.size() + 64);
  std::string limit;
  std::size_t tail = connect_by_level(sql, limit);
  if (tail == std::string_view::npos) {
    rewrite_into(sql, out);
    return out;
  }
  out.level_limit = limit;
  rewrite_into(sql.substr(0, tail), out);
  const std::string level(level_column);
  // The join goes directly behind the kept text, which must therefore end in its FROM clause. A
  // limit of 3 yields levels 1, 2 and 3; a limit below 1 still yields one row, as the first select
  // has no condition.
  out.text.append(" cross join (with recursive EULCP_LEVELS(" + level +
                  ") as (select 1 union all "
                  "select " +
                  level + "+1 from EULCP_LEVELS where " + level + "<" + limit + ") select " +
                  level + " from EULCP_LEVELS)");
  return out;
}

}  // namespace eulcp
