#include "oracle/oracle_pieces.h"

#include <algorithm>
#include <span>

namespace eulcp {
namespace {

// Any answer but OCI_CONTINUE ends the call the client is in, which then fails.
constexpr oci::sb4 abort_call = -1;

void give_buffer(std::vector<unsigned char>& buffer) {
  if (buffer.size() < document_piece) buffer.resize(document_piece);
}

}  // namespace

void pieces_in::start(document_input& input, std::vector<unsigned char>& buffer) {
  input_ = &input;
  buffer_ = &buffer;
  give_buffer(buffer);
  sent_ = 0;
  stopped_ = false;
}

oci::sb4 pieces_in::next(void* self, oci::handle*, oci::ub4, oci::ub4, void** buffer,
                         oci::ub4* length, oci::ub1* piece, void** indicator) {
  auto& p = *static_cast<pieces_in*>(self);
  *indicator = &p.indicator_;
  const std::int64_t left = p.input_->length - p.sent_;
  if (p.sent_ == 0 && left <= 0) {
    p.indicator_ = oci::ind_null;
    *buffer = nullptr;
    *length = 0;
    *piece = oci::one_piece;
    return oci::callback_continue;
  }
  // Asked again after the last piece: nothing is left to give.
  if (left <= 0) return abort_call;
  const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, document_piece));
  if (!p.input_->read(std::span<unsigned char>(p.buffer_->data(), n))) {
    p.stopped_ = true;
    return abort_call;
  }
  const bool last = static_cast<std::int64_t>(n) == left;
  *piece = p.sent_ == 0 ? (last ? oci::one_piece : oci::first_piece)
                        : (last ? oci::last_piece : oci::next_piece);
  p.sent_ += static_cast<std::int64_t>(n);
  p.indicator_ = 0;
  *buffer = p.buffer_->data();
  *length = static_cast<oci::ub4>(n);
  return oci::callback_continue;
}

oci::sb4 pieces_in::refuse_out(void*, oci::handle*, oci::ub4, oci::ub4, void**, oci::ub4**,
                               oci::ub1*, void**, oci::ub2**) {
  return abort_call;
}

void pieces_out::start(document_output& output, std::vector<unsigned char>& buffer) {
  output_ = &output;
  buffer_ = &buffer;
  give_buffer(buffer);
  filled_ = 0;
  pending_ = false;
  taken_ = 0;
  indicator_ = 0;
  return_code_ = 0;
  past_limit_ = false;
  stopped_ = false;
}

bool pieces_out::hand_over() {
  pending_ = false;
  if (indicator_ == oci::ind_null || filled_ == 0) return true;
  if (taken_ + filled_ > output_->limit) {
    past_limit_ = true;
    return false;
  }
  if (!output_->write(std::span<const unsigned char>(buffer_->data(), filled_))) {
    stopped_ = true;
    return false;
  }
  taken_ += filled_;
  return true;
}

oci::sb4 pieces_out::next(void* self, oci::handle*, oci::ub4, void** buffer, oci::ub4** length,
                          oci::ub1*, void** indicator, oci::ub2** return_code) {
  auto& p = *static_cast<pieces_out*>(self);
  if (p.pending_ && !p.hand_over()) return abort_call;
  p.filled_ = static_cast<oci::ub4>(p.buffer_->size());
  p.pending_ = true;
  *buffer = p.buffer_->data();
  *length = &p.filled_;
  *indicator = &p.indicator_;
  *return_code = &p.return_code_;
  return oci::callback_continue;
}

bool pieces_out::finish() {
  if (pending_ && !hand_over()) return false;
  output_->length = indicator_ == oci::ind_null ? 0 : taken_;
  return true;
}

}  // namespace eulcp
