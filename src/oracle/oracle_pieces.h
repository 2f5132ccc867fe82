// A LONG RAW in pieces: the callbacks through which the client asks for each piece of a document
// an insert sends (OCIBindDynamic) and places each piece of one a query fetches
// (OCIDefineDynamic), so that no document is ever whole in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "db/host_types.h"
#include "oracle/oci_api.h"

namespace eulcp {

// The document an insert sends, one piece each time the client asks, each piece said to be the
// first, a next, the last or the only one. A document of no bytes goes as NULL.
class pieces_in {
 public:
  // `buffer`, the session's one piece buffer, must outlive the statement.
  void start(document_input& input, std::vector<unsigned char>& buffer);
  // The document's source refused a piece: the statement failed for it.
  bool stopped() const { return stopped_; }

  static oci::sb4 next(void* self, oci::handle* bind, oci::ub4 iter, oci::ub4 index, void** buffer,
                       oci::ub4* length, oci::ub1* piece, void** indicator);
  // An IN bind is never asked for what comes back.
  static oci::sb4 refuse_out(void* self, oci::handle* bind, oci::ub4 iter, oci::ub4 index,
                             void** buffer, oci::ub4** length, oci::ub1* piece, void** indicator,
                             oci::ub2** return_code);

 private:
  document_input* input_ = nullptr;
  std::vector<unsigned char>* buffer_ = nullptr;
  std::int64_t sent_ = 0;
  oci::sb2 indicator_ = 0;
  bool stopped_ = false;
};

// The document a query fetches: each time the client asks for a buffer, the piece it filled
// before goes to the output, and the one it fills last goes at finish().
class pieces_out {
 public:
  void start(document_output& output, std::vector<unsigned char>& buffer);
  // After a fetch that found its row: the last piece out, the length set. False when the output
  // refused it or the document is past its limit.
  bool finish();
  bool past_limit() const { return past_limit_; }
  bool stopped() const { return stopped_; }
  oci::sb2 indicator() const { return indicator_; }

  static oci::sb4 next(void* self, oci::handle* define, oci::ub4 iter, void** buffer,
                       oci::ub4** length, oci::ub1* piece, void** indicator,
                       oci::ub2** return_code);

 private:
  bool hand_over();

  document_output* output_ = nullptr;
  std::vector<unsigned char>* buffer_ = nullptr;
  oci::ub4 filled_ = 0;   // what the client put in the buffer it was last given
  bool pending_ = false;  // a buffer was given and not handed over
  std::int64_t taken_ = 0;
  oci::sb2 indicator_ = 0;
  oci::ub2 return_code_ = 0;
  bool past_limit_ = false;
  bool stopped_ = false;
};

}  // namespace eulcp
