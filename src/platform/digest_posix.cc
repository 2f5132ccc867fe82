// SHA-256 on Linux and the other POSIX systems, from OpenSSL's libcrypto.
#include <dlfcn.h>

#include <array>
#include <cstddef>
#include <cstdint>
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
  using init_library = int (*)(std::uint64_t, const void*);
  using library_context_new = void* (*)();
  using fetch = void* (*)(void*, const char*, const char*);

  context_new new_context = nullptr;
  context_free free_context = nullptr;
  digest_kind sha256 = nullptr;
  init digest_init = nullptr;
  update digest_update = nullptr;
  final digest_final = nullptr;
  init_library start = nullptr;
  // libcrypto 3 alone: a library context of the program's own, and the algorithm fetched in it.
  library_context_new new_library_context = nullptr;
  fetch fetch_digest = nullptr;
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
               find(c.digest_final, "EVP_DigestFinal_ex") && find(c.start, "OPENSSL_init_crypto");
    if (find(c.new_library_context, "OSSL_LIB_CTX_new")) find(c.fetch_digest, "EVP_MD_fetch");
    return c;
  }();
  return loaded;
}

// SHA-256 as the library hands it out, null when it could not. OpenSSL 3 makes its default
// library context at its first use and, when memory runs out there, goes on with a context half
// made, whose next use crashes; a context of the program's own is checked as it is made, and the
// algorithm is fetched in it. Made once, for the whole run.
const void* sha256_method() {
  static const void* method = []() -> const void* {
    const libcrypto& c = crypto();
    // Nothing of the system's configuration is needed for a digest, and loading it is one more
    // lazy start whose failure crashes: none is loaded.
    constexpr std::uint64_t no_configuration = 0x80;  // OPENSSL_INIT_NO_LOAD_CONFIG
    if (!c.loaded || c.start(no_configuration, nullptr) != 1) return nullptr;
    if (c.new_library_context == nullptr || c.fetch_digest == nullptr) return c.sha256();
    void* context = c.new_library_context();
    return context == nullptr ? nullptr : c.fetch_digest(context, "SHA256", nullptr);
  }();
  return method;
}

}  // namespace

bool start_digests() {
  if (!crypto().loaded) return true;
  sha256_digest trial;
  std::array<unsigned char, 32> digest{};
  return trial.finish(digest);
}

sha256_digest::sha256_digest() {
  const libcrypto& c = crypto();
  const void* method = sha256_method();
  state_ = method != nullptr ? c.new_context() : nullptr;
  failed_ = state_ == nullptr || c.digest_init(state_, method, nullptr) != 1;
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
