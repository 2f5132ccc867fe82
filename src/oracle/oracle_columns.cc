#include "oracle/oracle_columns.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "oracle/oracle_messages.h"

namespace eulcp {
namespace {

// The length words in front of a VARCHAR's characters and a LONG VARRAW's bytes, in the host
// variable's layout and in OCI's (SQLT_VCS, SQLT_LVB).
constexpr std::size_t varchar_prefix = sizeof(std::uint16_t);
constexpr std::size_t varraw_prefix = sizeof(std::int32_t);

std::uint16_t read_u16(const void* p) {
  std::uint16_t n = 0;
  std::memcpy(&n, p, sizeof n);
  return n;
}

std::int32_t read_i32(const void* p) {
  std::int32_t n = 0;
  std::memcpy(&n, p, sizeof n);
  return n;
}

// The most of a fetched document staged at once: the client gives it whole.
constexpr std::int64_t most_staged = 10'000'000;

std::size_t staged_bytes(const host_variable& var) {
  const auto& output = *static_cast<const document_output*>(var.address);
  return static_cast<std::size_t>(std::clamp<std::int64_t>(output.limit, 0, most_staged));
}

// An empty text, for a CHARZ input that has no storage at all.
char empty_text[] = "";

// A VARCHAR's bytes: UTF-8 takes up to 4 for a character.
std::size_t text_bytes(const host_variable& var) {
  return static_cast<std::size_t>(var.capacity) * utf8_most_bytes;
}

// A text bind of more than 4000 bytes is a LONG bind to the server, which only a LONG column
// takes and which must stand last.
constexpr std::size_t most_text_bind = 4000;

}  // namespace

db_status plan_input(const host_variable& var, input_bind& bind,
                     std::vector<unsigned char>& staging) {
  switch (var.type) {
    case host_type::integer:
      bind = {var.address, sizeof(std::int64_t), oci::sqlt_int};
      break;
    case host_type::varchar: {
      // The length word goes with the characters; an empty text is NULL to Oracle.
      std::size_t room = std::min(text_bytes(var), most_text_bind);
      if (read_u16(var.address) > room) return value_too_long_status();
      bind = {var.address, static_cast<oci::sb4>(room + varchar_prefix), oci::sqlt_vcs};
      break;
    }
    case host_type::charz: {
      char* text = var.address != nullptr ? static_cast<char*>(var.address) : empty_text;
      bind = {text, static_cast<oci::sb4>(std::strlen(text) + 1), oci::sqlt_avc};
      break;
    }
    case host_type::long_varraw: {
      auto& input = *static_cast<document_input*>(var.address);
      if (input.length < 0 || input.length > longest_document - 4) return value_too_long_status();
      staging.resize(static_cast<std::size_t>(input.length) + varraw_prefix);
      auto length = static_cast<std::int32_t>(input.length);
      std::memcpy(staging.data(), &length, sizeof length);
      for (std::size_t at = 0; at < static_cast<std::size_t>(input.length); at += document_piece) {
        std::size_t n = std::min(document_piece, static_cast<std::size_t>(input.length) - at);
        if (!input.read({staging.data() + varraw_prefix + at, n})) return document_stopped_status();
      }
      bind = {staging.data(), static_cast<oci::sb4>(staging.size()), oci::sqlt_lvb};
      break;
    }
  }
  return db_ok();
}

output_column::output_column(const host_variable& var) : var_(var) {
  if (var.type == host_type::varchar) text_.assign(text_bytes(var) + varchar_prefix, 0);
  if (var.type == host_type::long_varraw) text_.assign(staged_bytes(var) + varraw_prefix, 0);
}

void* output_column::buffer() {
  switch (var_.type) {
    case host_type::integer:
      return &integer_;
    case host_type::varchar:
    case host_type::long_varraw:
      return text_.data();
    case host_type::charz:
      break;
  }
  return nullptr;
}

oci::sb4 output_column::size() const {
  switch (var_.type) {
    case host_type::integer:
      return sizeof integer_;
    case host_type::varchar:
    case host_type::long_varraw:
      return static_cast<oci::sb4>(text_.size());
    case host_type::charz:
      break;
  }
  return 0;
}

oci::ub2 output_column::type() const {
  switch (var_.type) {
    case host_type::integer:
      return oci::sqlt_int;
    case host_type::varchar:
      return oci::sqlt_vcs;
    case host_type::long_varraw:
      return oci::sqlt_lvb;
    case host_type::charz:
      break;
  }
  return 0;
}

bool output_column::truncated() const {
  return indicator_ > 0 || indicator_ == oci::ind_truncated_long ||
         return_code_ == oci::ora_truncated;
}

bool output_column::overruns() const {
  if (indicator_ == oci::ind_null) return false;
  if (var_.type == host_type::varchar) {
    std::size_t bytes = read_u16(text_.data());
    if (bytes > text_bytes(var_)) return true;
    // The room is the variable's characters, each of up to 4 bytes.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < bytes; ++i)
      characters += (text_[varchar_prefix + i] & 0xC0) != 0x80 ? 1 : 0;
    return characters > static_cast<std::size_t>(var_.capacity);
  }
  if (var_.type == host_type::long_varraw) {
    std::int32_t length = read_i32(text_.data());
    return length < 0 || static_cast<std::size_t>(length) > text_.size() - varraw_prefix;
  }
  return false;
}

db_status output_column::store() const {
  bool null = indicator_ == oci::ind_null;
  switch (var_.type) {
    case host_type::integer: {
      std::int64_t value = null ? 0 : integer_;
      std::memcpy(var_.address, &value, sizeof value);
      break;
    }
    case host_type::varchar: {
      std::uint16_t length = null ? 0 : read_u16(text_.data());
      std::memcpy(var_.address, &length, sizeof length);
      if (length > 0)
        std::memcpy(static_cast<char*>(var_.address) + varchar_prefix,
                    text_.data() + varchar_prefix, length);
      break;
    }
    case host_type::long_varraw: {
      auto& output = *static_cast<document_output*>(var_.address);
      const auto length = static_cast<std::size_t>(null ? 0 : read_i32(text_.data()));
      for (std::size_t at = 0; at < length; at += document_piece)
        if (!output.write(
                {text_.data() + varraw_prefix + at, std::min(document_piece, length - at)}))
          return document_stopped_status();
      output.length = static_cast<std::int64_t>(length);
      break;
    }
    case host_type::charz:
      break;
  }
  return db_ok();
}

void output_column::discard() const {}

db_status output_row::status(db_status fetched) const {
  bool truncated = false;
  for (const output_column& column : columns_) truncated = truncated || column.truncated();
  if (!fetched.failed())
    for (const output_column& column : columns_) truncated = truncated || column.overruns();
  if (truncated || fetched.code == ora_truncated_code) return truncated_status();
  return fetched;
}

db_status output_row::store() const {
  for (const output_column& column : columns_)
    if (db_status s = column.store(); s.failed()) return s;
  return db_ok();
}

void output_row::discard() const {
  for (const output_column& column : columns_) column.discard();
}

}  // namespace eulcp
