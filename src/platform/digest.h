// SHA-256, for the checksums of a set's folder.
#pragma once

#include <array>
#include <cstddef>

namespace eulcp::platform {

// Starts the library behind the digests and makes one, at the start of a run that needs them:
// false when the library is there but could not start (no memory), which a lazy start in the
// middle of a set would not say. A library that is not there is the first digest's to report.
bool start_digests();

// SHA-256 from the platform's own cryptography library (libcrypto, CNG).
class sha256_digest {
 public:
  sha256_digest();
  ~sha256_digest();
  sha256_digest(const sha256_digest&) = delete;
  sha256_digest& operator=(const sha256_digest&) = delete;

  // False when the library failed, and from then on.
  bool update(const unsigned char* bytes, std::size_t count);
  // The digest of everything given; the object takes nothing more afterwards.
  bool finish(std::array<unsigned char, 32>& digest);

 private:
  void* state_ = nullptr;     // the library's hashing state
  void* provider_ = nullptr;  // the algorithm's provider, where the library has one
  bool failed_ = false;
};

}  // namespace eulcp::platform
