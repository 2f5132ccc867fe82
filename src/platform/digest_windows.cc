// SHA-256 on Windows, from CNG.
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <array>
#include <cstddef>

#include "platform/digest.h"

namespace eulcp::platform {
namespace {

BCRYPT_ALG_HANDLE algorithm_of(void* p) {
  return static_cast<BCRYPT_ALG_HANDLE>(p);
}
BCRYPT_HASH_HANDLE hash_of(void* p) {
  return static_cast<BCRYPT_HASH_HANDLE>(p);
}

}  // namespace

// CNG loads the algorithm's provider at its first use: tried once here, where a failure is said.
bool start_digests() {
  sha256_digest trial;
  std::array<unsigned char, 32> digest{};
  return trial.finish(digest);
}

sha256_digest::sha256_digest() {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  // Since Windows 7 CNG keeps the hash object's memory itself when given none.
  failed_ = !BCRYPT_SUCCESS(
                BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
            !BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
  provider_ = algorithm;
  state_ = hash;
}

sha256_digest::~sha256_digest() {
  if (state_ != nullptr) BCryptDestroyHash(hash_of(state_));
  if (provider_ != nullptr) BCryptCloseAlgorithmProvider(algorithm_of(provider_), 0);
}

bool sha256_digest::update(const unsigned char* bytes, std::size_t count) {
  constexpr std::size_t most_per_call = 1 << 30;  // the call counts in 32 bits
  while (!failed_ && count > 0) {
    std::size_t n = count < most_per_call ? count : most_per_call;
    failed_ = !BCRYPT_SUCCESS(BCryptHashData(hash_of(state_), const_cast<unsigned char*>(bytes),
                                             static_cast<ULONG>(n), 0));
    bytes += n;
    count -= n;
  }
  return !failed_;
}

bool sha256_digest::finish(std::array<unsigned char, 32>& digest) {
  if (!failed_)
    failed_ = !BCRYPT_SUCCESS(
        BCryptFinishHash(hash_of(state_), digest.data(), static_cast<ULONG>(digest.size()), 0));
  bool done = !failed_;
  failed_ = true;  // the hash object is spent
  return done;
}

}  // namespace eulcp::platform
