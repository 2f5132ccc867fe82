#include "transfer/folder/name_folding.h"

#include <algorithm>
#include <span>

#include "transfer/folder/unicode_folding.h"
#include "transfer/text/utf8_text.h"

namespace eulcp {
namespace {

using unicode_folding::mapping;

// Hangul syllables decompose by a formula instead of a table.
constexpr char32_t syllable_first = 0xAC00;
constexpr char32_t syllables = 11172;
constexpr char32_t leading_first = 0x1100, vowel_first = 0x1161, trailing_first = 0x11A7;
constexpr char32_t vowels = 21, trailings = 28;

// Beyond every character: where a byte that is no UTF-8 stands.
constexpr char32_t past_unicode = 0x110000;

const mapping* find(std::span<const mapping> table, char32_t c) {
  auto at = std::lower_bound(table.begin(), table.end(), c,
                             [](const mapping& m, char32_t v) { return m.code < v; });
  return at != table.end() && at->code == c ? &*at : nullptr;
}

unsigned combining_class(char32_t c) {
  if (c < 0x300) return 0;
  std::span<const unicode_folding::class_range> ranges = unicode_folding::combining_classes;
  auto after = std::upper_bound(ranges.begin(), ranges.end(), c,
                                [](char32_t v, const auto& r) { return v < r.first; });
  if (after == ranges.begin() || c > std::prev(after)->last) return 0;
  return std::prev(after)->combining_class;
}

void append_mapped(std::u32string& out, const mapping& m) {
  out.append(unicode_folding::pool + m.at, m.length);
}

void append_decomposed(std::u32string& out, char32_t c) {
  if (c >= syllable_first && c < syllable_first + syllables) {
    char32_t s = c - syllable_first;
    out.push_back(leading_first + s / (vowels * trailings));
    out.push_back(vowel_first + (s % (vowels * trailings)) / trailings);
    if (s % trailings != 0) out.push_back(trailing_first + s % trailings);
  } else if (const mapping* m = find(unicode_folding::decompositions, c)) {
    append_mapped(out, *m);
  } else {
    out.push_back(c);
  }
}

// The canonical order: each run of marks sorted by combining class, marks of one class kept in
// their order.
void reorder(std::u32string& text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    unsigned c = combining_class(text[i]);
    if (c == 0) continue;
    for (std::size_t k = i; k > 0 && combining_class(text[k - 1]) > c; --k)
      std::swap(text[k - 1], text[k]);
  }
}

}  // namespace

std::u32string folded_name(std::string_view text) {
  std::u32string decomposed;
  decomposed.reserve(text.size());
  bool ascii = true;
  for (std::size_t i = 0; i < text.size();) {
    utf8_character ch = decode_utf8(text, i);
    if (!ch.valid) {
      decomposed.push_back(past_unicode + static_cast<unsigned char>(text[i]));
    } else if (ch.code < 0x80) {
      decomposed.push_back(ch.code);
    } else {
      ascii = false;
      append_decomposed(decomposed, ch.code);
    }
    i += ch.length;
  }
  if (ascii) {
    for (char32_t& c : decomposed)
      if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    return decomposed;
  }
  reorder(decomposed);
  std::u32string folded;
  folded.reserve(decomposed.size());
  for (char32_t c : decomposed) {
    if (const mapping* m = find(unicode_folding::foldings, c))
      append_mapped(folded, *m);
    else
      folded.push_back(c);
  }
  reorder(folded);
  return folded;
}

}  // namespace eulcp
