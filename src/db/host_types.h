// The host datatypes that statements read and fill, laid out as the client expects them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>

namespace eulcp {

// Oracle external datatype codes.
enum class host_type : std::uint8_t { integer = 3, varchar = 9, long_varraw = 95, charz = 97 };

// The most bytes a character takes in UTF-8, which is what the engines exchange texts in.
inline constexpr std::size_t utf8_most_bytes = 4;

// The characters of a UTF-8 text: every byte that does not continue a sequence begins one. A
// column's capacity counts these, whatever bytes each takes.
constexpr std::size_t utf8_characters(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// Whether a text fits a column of `capacity` characters, and the room of its host variable.
constexpr bool fits_characters(std::string_view text, std::size_t capacity) {
  return text.size() <= capacity * utf8_most_bytes && utf8_characters(text) <= capacity;
}

// VARCHAR: a 2-byte length, then the bytes, never NUL-terminated. It holds Capacity characters
// of any script: room for 4 bytes of UTF-8 each.
template <std::size_t Capacity>
struct varchar {
  static constexpr std::size_t capacity = Capacity;
  static constexpr std::size_t room = Capacity * utf8_most_bytes;
  std::uint16_t len = 0;
  char arr[room] = {};

  std::string_view view() const { return {arr, len}; }

  // Refuses a text that does not fit and then leaves the variable as it was.
  bool assign(std::string_view text) {
    if (!fits_characters(text, Capacity)) return false;
    if (!text.empty()) std::memcpy(arr, text.data(), text.size());
    len = static_cast<std::uint16_t>(text.size());
    return true;
  }

  bool append(std::string_view text) {
    if (len > room || text.size() > room - len ||
        utf8_characters(view()) + utf8_characters(text) > Capacity)
      return false;
    if (!text.empty()) std::memcpy(arr + len, text.data(), text.size());
    len = static_cast<std::uint16_t>(len + text.size());
    return true;
  }
};

// The most bytes a document may hold on any engine: a LONG RAW's.
inline constexpr std::int64_t longest_document = 2'147'483'647;

// Documents go between the engines, the files and the digests in pieces of this size: what a
// copy holds of a document does not grow with it.
inline constexpr std::size_t document_piece = 256 * 1024;

// A document that a statement puts in (LONG VARRAW input): its length, then its bytes asked for
// in order, piece by piece. `read` fills the whole span it is given; false stops the statement,
// which fails, the reason the caller's to tell.
struct document_input {
  std::int64_t length = 0;
  std::function<bool(std::span<unsigned char> piece)> read;
};

// A document that a statement fetches (LONG VARRAW output): its bytes handed to `write` in
// order, piece by piece, then its length set. A value longer than `limit` fails the fetch as
// truncated; `write` returning false stops it, the reason the caller's. A NULL value writes
// nothing and leaves the length 0. What was written before a fetch failed is the caller's to
// throw away.
struct document_output {
  std::int64_t limit = longest_document;
  std::function<bool(std::span<const unsigned char> piece)> write;
  std::int64_t length = 0;
  // Set by the caller: an engine that can keep the document where it lies hands it over here
  // instead, to be read in pieces through `held` until the session's next document statement.
  document_input* held = nullptr;
  bool was_held = false;
};

}  // namespace eulcp
