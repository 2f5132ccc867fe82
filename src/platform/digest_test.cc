// The platform's SHA-256 against the published test vectors: the same digests from libcrypto on
// POSIX and from CNG on Windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/digest.h"
#include "transfer/folder/sha256_text.h"

namespace eulcp {
namespace {

const auto* bytes_of(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

struct vector_case {
  std::string name;
  std::string message;
  std::string digest;
};

std::vector<vector_case> test_vectors() {
  return {
      {"Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"Abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"FourHundredFortyEightBits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"AMillionAs", std::string(1'000'000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
}

TEST(Sha256Digest, GivesThePublishedDigests) {
  for (const vector_case& c : test_vectors()) {
    std::string hex;
    ASSERT_TRUE(sha256_hex(bytes_of(c.message), c.message.size(), hex)) << c.name;
    EXPECT_EQ(hex, c.digest) << c.name;
  }
}

TEST(Sha256Digest, GivesTheSameDigestForAMessageFedInPieces) {
  for (const vector_case& c : test_vectors()) {
    platform::sha256_digest digest;
    std::size_t step = 1;
    for (std::size_t at = 0; at < c.message.size(); at += step, step = step * 3 + 1)
      ASSERT_TRUE(digest.update(bytes_of(c.message) + at, std::min(step, c.message.size() - at)));
    ASSERT_TRUE(digest.update(nullptr, 0));
    std::array<unsigned char, 32> value{};
    ASSERT_TRUE(digest.finish(value)) << c.name;
    EXPECT_EQ(hex_of(value), c.digest) << c.name;
    // A finished digest takes nothing more.
    EXPECT_FALSE(digest.update(bytes_of(c.message), 1));
    EXPECT_FALSE(digest.finish(value));
  }
}

}  // namespace
}  // namespace eulcp
