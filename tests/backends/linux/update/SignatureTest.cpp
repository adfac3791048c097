/*
 * Checks detached signatures made with generated key pairs. signDetached signs bytes with the
 * secret key, and verifyDetached must accept only those exact bytes under the matching public key.
 * Keys and signatures of the wrong shape must give false or no value.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "backends/linux/update/Signature.h"

namespace nimbra::linux_update {
namespace {

std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(SignatureTest, AcceptsTheSignedBytesAndNothingElse) {
  const auto keys = generateSigningKeys();
  const auto other = generateSigningKeys();
  ASSERT_TRUE(keys && other);
  const std::string package(5000, 'p');
  const auto signature = signDetached(bytes(package), keys->secretKey);
  ASSERT_TRUE(signature.has_value());

  EXPECT_TRUE(verifyDetached(bytes(package), *signature, keys->publicKey));
  std::string changed = package;
  // Flips the lowest bit of the byte in the middle of the package.
  changed[2500] ^= 0x01;
  EXPECT_FALSE(verifyDetached(bytes(changed), *signature, keys->publicKey)) << "one byte changed";
  EXPECT_FALSE(verifyDetached(bytes(package + "x"), *signature, keys->publicKey))
      << "one byte longer";
  EXPECT_FALSE(verifyDetached(bytes(package.substr(1)), *signature, keys->publicKey))
      << "one byte shorter";
  EXPECT_FALSE(verifyDetached(bytes(package), *signature, other->publicKey)) << "another key";
}

TEST(SignatureTest, KeysAndSignaturesOfTheWrongShapeNeverVerify) {
  const auto keys = generateSigningKeys();
  ASSERT_TRUE(keys.has_value());
  const std::string package = "package";
  const auto signature = signDetached(bytes(package), keys->secretKey);
  ASSERT_TRUE(signature.has_value());
  EXPECT_FALSE(verifyDetached(bytes(package), *signature, "")) << "no key";
  EXPECT_FALSE(verifyDetached(bytes(package), *signature, "not base64!")) << "not Base64";
  // A prefix of the real key with padding appended, so its shape is wrong.
  EXPECT_FALSE(verifyDetached(bytes(package), *signature, keys->publicKey.substr(0, 40) + "===="))
      << "short key";
  EXPECT_FALSE(verifyDetached(bytes(package), "", keys->publicKey)) << "no signature";
  // Drops the first four characters of the signature.
  EXPECT_FALSE(verifyDetached(bytes(package), signature->substr(4), keys->publicKey))
      << "cut signature";
  // The public key string cannot be used as a secret key to sign.
  EXPECT_FALSE(signDetached(bytes(package), keys->publicKey).has_value())
      << "a public key does not sign";
}

}  // namespace
}  // namespace nimbra::linux_update
