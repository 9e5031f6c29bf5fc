/*
 * Checks the record cipher: each byte is XORed with two counters, one rising from the low seed and
 * one falling from the high seed, both wrapping at 256, so a second pass gives the bytes back.
 */
#include "engine/core/cipher.h"

#include <gtest/gtest.h>

#include <string>

namespace cairn {
namespace {

TEST(CipherTest, FirstBytesXorBothRunningSeeds) {
  uint8_t bytes[3] = {0, 0, 0};
  Cipher(bytes, 3, kRecordCipher);
  // lo counts up from 23, hi counts down from 170.
  EXPECT_EQ(bytes[0], 23 ^ 170);
  EXPECT_EQ(bytes[1], 24 ^ 169);
  EXPECT_EQ(bytes[2], 25 ^ 168);
}

TEST(CipherTest, CountersWrapModulo256) {
  std::string zeros(300, '\0');
  // Seeds 250 and 3 take both counters past the ends of a byte within the first seven bytes.
  Cipher(zeros.data(), zeros.size(), TCipherSeeds{250, 3});
  // Position 6: lo = 256 mod 256 = 0; hi = 3 - 6 mod 256 = 253.
  EXPECT_EQ(static_cast<uint8_t>(zeros[6]), 0 ^ 253);
}

TEST(CipherTest, ApplyingTwiceRestoresTheBytes) {
  std::string original = "A record of some length, with bytes \x01\xff\x80.";
  std::string text = original;
  Cipher(text.data(), text.size(), kPasswordCipher);
  EXPECT_NE(text, original);
  Cipher(text.data(), text.size(), kPasswordCipher);
  EXPECT_EQ(text, original);
}

}  // namespace
}  // namespace cairn
