// The host datatypes that statements read and fill, laid out as the client expects them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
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

// The most document bytes a LONG VARRAW value may carry.
inline constexpr std::int32_t document_capacity = 10'000'000;

// LONG VARRAW block: a 4-byte length word in host byte order, then the bytes. The block is sized
// for one document (room + 8 bytes); its storage is left uninitialised because it is filled at
// once.
class document_block {
 public:
  // Allocates the length word, `room` bytes and 4 bytes more; false when there is no memory.
  bool allocate(std::size_t room) {
    storage_.reset(new (std::nothrow) unsigned char[room + 8]);
    room_ = storage_ ? room : 0;
    if (storage_) set_length_word(0);
    return storage_ != nullptr;
  }
  void release() {
    storage_.reset();
    room_ = 0;
  }

  bool allocated() const { return storage_ != nullptr; }
  unsigned char* address() { return storage_.get(); }
  unsigned char* bytes() { return storage_.get() + 4; }
  const unsigned char* bytes() const { return storage_.get() + 4; }

  // What a fetch may deliver: the room asked for, never more than the capacity. A stored document
  // longer than its recorded length is refused rather than let into the block's spare bytes.
  std::int32_t room() const {
    return room_ > static_cast<std::size_t>(document_capacity) ? document_capacity
                                                               : static_cast<std::int32_t>(room_);
  }

  std::int32_t length_word() const {
    std::int32_t n = 0;
    if (storage_) std::memcpy(&n, storage_.get(), 4);
    return n;
  }
  void set_length_word(std::int32_t n) {
    if (storage_) std::memcpy(storage_.get(), &n, 4);
  }

 private:
  std::unique_ptr<unsigned char[]> storage_;
  std::size_t room_ = 0;  // bytes behind the length word that a value may fill
};

}  // namespace eulcp
