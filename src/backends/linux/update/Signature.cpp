/*
 * Signs and checks whole packages with libsodium's Ed25519 detached signatures, with keys and
 * signatures passed as Base64 text. Each entry point first calls sodium_init and returns none or
 * false if it fails. Keys and signatures are decoded strictly to their exact byte length before
 * they reach libsodium. Decoded secret key bytes are zeroed once they have been used.
 */
#include "backends/linux/update/Signature.h"

#include <sodium.h>

#include "updates/Base64.h"

namespace nimbra::linux_update {

namespace {

// sodium_init() is safe to call from several threads and more than once.
bool sodiumReady() { return sodium_init() >= 0; }

// Any Base64 that decodes to a length other than `size` is refused, so the libsodium calls below
// only ever see buffers of the length they read.
std::optional<std::vector<std::uint8_t>> decodeExactly(std::string_view text, std::size_t size) {
  auto bytes = decodeBase64Strict(text);
  if (!bytes || bytes->size() != size) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<SigningKeys> generateSigningKeys() {
  if (!sodiumReady()) return std::nullopt;
  std::vector<std::uint8_t> pk(crypto_sign_PUBLICKEYBYTES);
  std::vector<std::uint8_t> sk(crypto_sign_SECRETKEYBYTES);
  crypto_sign_keypair(pk.data(), sk.data());
  SigningKeys keys{encodeBase64(pk), encodeBase64(sk)};
  // Only the raw copy is wiped here; the Base64 string in `keys` still carries the secret to the
  // caller.
  sodium_memzero(sk.data(), sk.size());
  return keys;
}

std::optional<std::string> signDetached(std::span<const std::uint8_t> data,
                                        std::string_view secretKey) {
  if (!sodiumReady()) return std::nullopt;
  auto sk = decodeExactly(secretKey, crypto_sign_SECRETKEYBYTES);
  if (!sk) return std::nullopt;
  std::vector<std::uint8_t> signature(crypto_sign_BYTES);
  // The length output is not needed because a detached signature is always crypto_sign_BYTES long.
  crypto_sign_detached(signature.data(), nullptr, data.data(), data.size(), sk->data());
  sodium_memzero(sk->data(), sk->size());
  return encodeBase64(signature);
}

bool verifyDetached(std::span<const std::uint8_t> data, std::string_view signature,
                    std::string_view publicKey) {
  if (!sodiumReady()) return false;
  const auto pk = decodeExactly(publicKey, crypto_sign_PUBLICKEYBYTES);
  const auto sig = decodeExactly(signature, crypto_sign_BYTES);
  if (!pk || !sig) return false;
  // libsodium returns 0 only when the signature matches these exact bytes under this key.
  return crypto_sign_verify_detached(sig->data(), data.data(), data.size(), pk->data()) == 0;
}

}  // namespace nimbra::linux_update
