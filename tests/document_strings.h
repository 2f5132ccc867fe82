// Documents of the tests held in strings: an input read from one, an output gathered into one.
#pragma once

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "db/host_types.h"

namespace eulcp::testing {

// An input of `bytes`, read from the start each time it is made.
inline document_input input_of(const std::string& bytes) {
  return {static_cast<std::int64_t>(bytes.size()),
          [&bytes, at = std::size_t{0}](std::span<unsigned char> piece) mutable {
            std::memcpy(piece.data(), bytes.data() + at, piece.size());
            at += piece.size();
            return true;
          }};
}

// An output whose pieces go to the end of `into`.
inline document_output output_into(std::string& into, std::int64_t limit = longest_document) {
  return {.limit = limit, .write = [&into](std::span<const unsigned char> piece) {
            into.append(reinterpret_cast<const char*>(piece.data()), piece.size());
            return true;
          }};
}

}  // namespace eulcp::testing

namespace eulcp::testing {

// A set folder reader's document for `record` read in pieces into `into`, its problems told
// with the reader's.
template <class Reader, class Record>
bool read_document(Reader& reader, const Record& record, std::string& into) {
  document_input document;
  if (!reader.open_document(record, document, reader.problems())) return false;
  into.assign(static_cast<std::size_t>(document.length), '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(into.data());
  for (std::size_t at = 0; at < into.size(); at += document_piece)
    if (!document.read({bytes + at, std::min(document_piece, into.size() - at)})) return false;
  return true;
}

}  // namespace eulcp::testing
