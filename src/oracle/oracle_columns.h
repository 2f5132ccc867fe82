// How host variables meet OCI: the bind of an input, and the define of an output with the
// staging that keeps a failed row away from the host variables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "db/session.h"
#include "oracle/oci_api.h"

namespace eulcp {

// What OCIBindByName is given for one input: the host variable itself, in its own layout.
struct input_bind {
  void* value = nullptr;
  oci::sb4 size = 0;
  oci::ub2 type = 0;
};

// A LONG VARRAW's document is read into `staging`, length word first, which must stand until the
// statement has run; fails when its source stops or it is longer than a LONG RAW.
db_status plan_input(const host_variable& var, input_bind& bind,
                     std::vector<unsigned char>& staging);

// One output column, fetched into staging and copied to the host variable only by store(); a
// LONG VARRAW's document then goes to its output in pieces.
class output_column {
 public:
  explicit output_column(const host_variable& var);
  output_column(const output_column&) = delete;
  output_column& operator=(const output_column&) = delete;

  // What OCIDefineByPos is given; the addresses stay valid as long as the column.
  void* buffer();
  oci::sb4 size() const;
  oci::ub2 type() const;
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
  std::int64_t integer_ = 0;  // SQLT_INT of 8 bytes holds any NUMBER(18)
  // VARCHAR: the 2-byte length, then 4 bytes a character; LONG VARRAW: the 4-byte length, then
  // the bytes
  std::vector<unsigned char> text_;
  oci::sb2 indicator_ = 0;
  oci::ub2 return_code_ = 0;
};

// The output columns of a query, in their order. A deque never moves its columns: OCI holds
// their addresses from the define on.
class output_row {
 public:
  output_column& add(const host_variable& var) { return columns_.emplace_back(var); }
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
