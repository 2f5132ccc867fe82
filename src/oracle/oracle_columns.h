// How host variables meet OCI: the bind of an input, and the define of an output with the
// staging that keeps a failed row away from the host variables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "db/session.h"
#include "oracle/oci_api.h"
#include "oracle/oracle_pieces.h"

namespace eulcp {

// What OCIBindByName is given for one input: the host variable itself, in its own layout.
struct input_bind {
  void* value = nullptr;
  oci::sb4 size = 0;
  oci::ub2 type = 0;
  // A LONG RAW in pieces: no value, its callbacks and their context.
  void* pieces = nullptr;
  oci::in_bind_callback next_piece = nullptr;
  oci::out_bind_callback refuse_out = nullptr;
};

// A LONG VARRAW's document goes in pieces through `pieces`, which must stand until the statement
// has run, from the session's one piece buffer; fails when it is longer than a LONG RAW.
db_status plan_input(const host_variable& var, input_bind& bind, pieces_in& pieces,
                     std::vector<unsigned char>& buffer);

// One output column. INTEGER and VARCHAR are fetched into staging and copied to the host variable
// only by store(); a LONG VARRAW goes to its output piece by piece while it is fetched, its last
// piece and its length at store(), so what a failed row wrote is the output's to throw away.
class output_column {
 public:
  // `buffer` is the session's one piece buffer, which a document is fetched through.
  output_column(const host_variable& var, std::vector<unsigned char>& buffer);
  output_column(const output_column&) = delete;
  output_column& operator=(const output_column&) = delete;

  // What OCIDefineByPos is given; the addresses stay valid as long as the column.
  void* buffer();
  oci::sb4 size() const;
  oci::ub2 type() const;
  // A LONG VARRAW: defined in pieces, through these.
  bool in_pieces() const { return var_.type == host_type::long_varraw; }
  pieces_out& pieces() { return pieces_; }
  bool pieces_stopped() const { return pieces_.stopped(); }
  oci::sb2* indicator() { return &indicator_; }
  oci::ub2* return_code() { return &return_code_; }

  // The client says the value fetched was longer than the variable.
  bool truncated() const;
  // After a fetch: a length word past the variable, which would be a client fault; such a
  // value is never copied.
  bool overruns() const;
  // Writes the fetched value into the host variable; NULL reads as 0 or the empty text.
  db_status store() const;
  void discard() const;

 private:
  const host_variable& var_;
  std::int64_t integer_ = 0;         // SQLT_INT of 8 bytes holds any NUMBER(18)
  std::vector<unsigned char> text_;  // VARCHAR: the 2-byte length, then 4 bytes a character
  mutable pieces_out pieces_;
  oci::sb2 indicator_ = 0;
  oci::ub2 return_code_ = 0;
};

// The output columns of a query, in their order. A deque never moves its columns: OCI holds
// their addresses from the define on.
class output_row {
 public:
  output_column& add(const host_variable& var, std::vector<unsigned char>& buffer) {
    return columns_.emplace_back(var, buffer);
  }
  std::size_t size() const { return columns_.size(); }
  const output_column& operator[](std::size_t c) const { return columns_[c]; }

  // What the fetch of a row answered, as the row stands: a truncated value fails it whatever
  // else the client says.
  db_status status(db_status fetched) const;
  // Every value into its host variable, or every host variable left as it was.
  db_status store() const;
  void discard() const;

 private:
  std::deque<output_column> columns_;
};

}  // namespace eulcp
