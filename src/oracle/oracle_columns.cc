#include "oracle/oracle_columns.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "oracle/oracle_messages.h"

namespace eulcp {
namespace {

// The length word in front of a VARCHAR's characters, in the host variable's layout and in
// OCI's (SQLT_VCS).
constexpr std::size_t varchar_prefix = sizeof(std::uint16_t);

std::uint16_t read_u16(const void* p) {
  std::uint16_t n = 0;
  std::memcpy(&n, p, sizeof n);
  return n;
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

db_status plan_input(const host_variable& var, input_bind& bind, pieces_in& pieces,
                     std::vector<unsigned char>& buffer) {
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
      if (input.length < 0 || input.length > longest_document) return value_too_long_status();
      pieces.start(input, buffer);
      bind = {nullptr, oci::most_value_size, oci::sqlt_lbi,
              &pieces, &pieces_in::next,     &pieces_in::refuse_out};
      break;
    }
  }
  return db_ok();
}

output_column::output_column(const host_variable& var, std::vector<unsigned char>& buffer)
    : var_(var) {
  if (var.type == host_type::varchar) text_.assign(text_bytes(var) + varchar_prefix, 0);
  if (var.type == host_type::long_varraw)
    pieces_.start(*static_cast<document_output*>(var.address), buffer);
}

void* output_column::buffer() {
  switch (var_.type) {
    case host_type::integer:
      return &integer_;
    case host_type::varchar:
      return text_.data();
    case host_type::long_varraw:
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
      return static_cast<oci::sb4>(text_.size());
    case host_type::long_varraw:
      return oci::most_value_size;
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
      return oci::sqlt_lbi;
    case host_type::charz:
      break;
  }
  return 0;
}

bool output_column::truncated() const {
  if (in_pieces()) return pieces_.past_limit();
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
    case host_type::long_varraw:
      if (!pieces_.finish())
        return pieces_.past_limit() ? truncated_status() : document_stopped_status();
      break;
    case host_type::charz:
      break;
  }
  return db_ok();
}

void output_column::discard() const {}

db_status output_row::status(db_status fetched) const {
  // A document that its output refused stopped the fetch: the reason is the output's.
  for (const output_column& column : columns_)
    if (column.in_pieces() && column.pieces_stopped()) return document_stopped_status();
  bool truncated = false;
  for (const output_column& column : columns_) truncated = truncated || column.truncated();
  if (!fetched.failed())
    for (const output_column& column : columns_) truncated = truncated || column.overruns();
  if (truncated || fetched.code == ora_truncated_code) return truncated_status();
  return fetched;
}

// A document's last piece may still be past its limit: it goes first, so that a row refused for
// it leaves the other host variables as they were.
db_status output_row::store() const {
  for (const output_column& column : columns_)
    if (column.in_pieces())
      if (db_status s = column.store(); s.failed()) return s;
  for (const output_column& column : columns_)
    if (!column.in_pieces())
      if (db_status s = column.store(); s.failed()) return s;
  return db_ok();
}

void output_row::discard() const {
  for (const output_column& column : columns_) column.discard();
}

}  // namespace eulcp
