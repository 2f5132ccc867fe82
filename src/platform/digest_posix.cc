// SHA-256 on Linux and the other POSIX systems, from OpenSSL's libcrypto.
#include <dlfcn.h>

#include <array>
#include <cstddef>
#include <string>
#include <type_traits>

#include "platform/digest.h"
#include "platform/libraries.h"

namespace eulcp::platform {
namespace {

// libcrypto is loaded when the first digest is made, not at every start: its relocations cost a
// run that hashes nothing (every single copy) more than half a millisecond. The few functions are
// declared here, as libcrypto 3 and 1.1 export them.
struct libcrypto {
  using context_new = void* (*)();
  using context_free = void (*)(void*);
  using digest_kind = const void* (*)();
  using init = int (*)(void*, const void*, void*);
  using update = int (*)(void*, const void*, std::size_t);
  using final = int (*)(void*, unsigned char*, unsigned int*);

  context_new new_context = nullptr;
  context_free free_context = nullptr;
  digest_kind sha256 = nullptr;
  init digest_init = nullptr;
  update digest_update = nullptr;
  final digest_final = nullptr;
  bool loaded = false;
};

const libcrypto& crypto() {
  static const libcrypto loaded = [] {
    libcrypto c;
    // Searched as the Oracle client is: never in the current folder, whatever LD_LIBRARY_PATH says.
    void* library = nullptr;
    std::string problem;
    for (const char* name : {"libcrypto.so.3", "libcrypto.so.1.1"})
      if ((library = load_library(name, problem)) != nullptr) break;
    if (library == nullptr) return c;
    auto find = [library](auto& slot, const char* name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(library, name));
      return slot != nullptr;
    };
    c.loaded = find(c.new_context, "EVP_MD_CTX_new") && find(c.free_context, "EVP_MD_CTX_free") &&
               find(c.sha256, "EVP_sha256") && find(c.digest_init, "EVP_DigestInit_ex") &&
               find(c.digest_update, "EVP_DigestUpdate") &&
               find(c.digest_final, "EVP_DigestFinal_ex");
    return c;
  }();
  return loaded;
}

}  // namespace

sha256_digest::sha256_digest() {
  const libcrypto& c = crypto();
  state_ = c.loaded ? c.new_context() : nullptr;
  failed_ = state_ == nullptr || c.digest_init(state_, c.sha256(), nullptr) != 1;
}

sha256_digest::~sha256_digest() {
  if (state_ != nullptr) crypto().free_context(state_);
}

bool sha256_digest::update(const unsigned char* bytes, std::size_t count) {
  if (!failed_ && count > 0) failed_ = crypto().digest_update(state_, bytes, count) != 1;
  return !failed_;
}

bool sha256_digest::finish(std::array<unsigned char, 32>& digest) {
  unsigned int length = 0;
  if (!failed_)
    failed_ = crypto().digest_final(state_, digest.data(), &length) != 1 || length != digest.size();
  bool done = !failed_;
  failed_ = true;  // the context is spent
  return done;
}

}  // namespace eulcp::platform
