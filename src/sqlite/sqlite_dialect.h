// The rewrites that make a catalogue text SQLite: NAME.nextval, sysdate and TO_CHAR.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eulcp {

struct sqlite_text {
  std::string text;
  // Sequences named by NAME.nextval, in text order; the k-th (from 1) became :nextval_k.
  std::vector<std::string> sequences;
  // With CONNECT BY LEVEL<=:bN, the :bN that tells how many rows there are: each sequence then
  // advances by that many at once, and row k (from 1) shows its value plus k - 1.
  std::string level_limit;
};

inline constexpr std::string_view sequence_parameter = ":nextval_";

// Rewrites outside quoted literals only: NAME.nextval becomes a numbered parameter that the
// engine binds to the sequence's next value, sysdate the local time as YYYY-MM-DD HH:MM:SS,
// TO_CHAR(DATE,'FORMAT') strftime of the same text, for the format elements YYYY, MM, DD, HH24,
// MI and SS (any other form is left to SQLite as written), and TO_CHAR(NUMBER) the number's
// decimal text. A trailing CONNECT BY LEVEL<=:bN, Oracle's way of making N rows, becomes a join
// with a counting table of N rows.
sqlite_text to_sqlite_dialect(std::string_view sql);

}  // namespace eulcp
