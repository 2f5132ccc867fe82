// Owners for the OCI handles of the engine: each frees its handle when it goes.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "oracle/oci_api.h"
#include "oracle/oci_calls.h"

namespace eulcp {

// A handle from OCIHandleAlloc or OCIEnvNlsCreate, freed with OCIHandleFree.
class oci_handle {
 public:
  oci_handle() = default;
  oci_handle(const oci_calls& calls, oci::ub4 type) : calls_(&calls), type_(type) {}
  ~oci_handle() { reset(); }
  oci_handle(oci_handle&& other) noexcept
      : calls_(other.calls_), type_(other.type_), handle_(std::exchange(other.handle_, nullptr)) {}
  oci_handle& operator=(oci_handle&& other) noexcept {
    if (this != &other) {
      reset();
      calls_ = other.calls_;
      type_ = other.type_;
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }

  oci::handle* get() const { return handle_; }
  oci::ub4 type() const { return type_; }
  // Where OCI writes the new handle.
  oci::handle** out() {
    reset();
    return &handle_;
  }
  void reset() noexcept {
    if (handle_ != nullptr) calls_->free_handle(handle_, type_);
    handle_ = nullptr;
  }

 private:
  const oci_calls* calls_ = nullptr;
  oci::ub4 type_ = 0;
  oci::handle* handle_ = nullptr;
};

// A prepared statement, released with OCIStmtRelease; its binds and defines go with it.
class oci_statement {
 public:
  oci_statement(const oci_calls& calls, oci::handle* error) : calls_(calls), error_(error) {}
  ~oci_statement() {
    if (handle_ != nullptr) calls_.release(handle_, error_);
  }
  oci_statement(const oci_statement&) = delete;
  oci_statement& operator=(const oci_statement&) = delete;

  oci::handle* get() const { return handle_; }
  oci::handle** out() { return &handle_; }
  // After a failed prepare: whatever the client left in the handle is not a statement to release.
  void forget() { handle_ = nullptr; }

  // The bind and define handles by position from 0, null until OCI makes them. Binding again
  // with the handle of an earlier bind reuses it, so a statement run for every workbook of a set
  // keeps one handle per position.
  oci::handle*& bind_at(std::size_t k) { return slot(binds_, k); }
  oci::handle*& define_at(std::size_t k) { return slot(defines_, k); }

 private:
  static oci::handle*& slot(std::vector<oci::handle*>& handles, std::size_t k) {
    if (handles.size() <= k) handles.resize(k + 1, nullptr);
    return handles[k];
  }

  const oci_calls& calls_;
  oci::handle* error_;
  oci::handle* handle_ = nullptr;
  std::vector<oci::handle*> binds_;  // freed with the statement
  std::vector<oci::handle*> defines_;
};

}  // namespace eulcp
