#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nimbra::linux_update {

// Ed25519 signatures over a whole package (libsodium's detached form). Keys
// and signatures travel as standard Base64: a public key of 32 bytes, a
// secret key of 64 (libsodium's seed followed by the public key), a
// signature of 64.

struct SigningKeys {
  std::string publicKey;  // Base64
  std::string secretKey;  // Base64; never logged or written anywhere but its own file
};

// A fresh key pair; none only when libsodium cannot start.
std::optional<SigningKeys> generateSigningKeys();

// The Base64 signature of `data`; none when the secret key is not 64 bytes
// of Base64.
std::optional<std::string> signDetached(std::span<const std::uint8_t> data,
                                        std::string_view secretKey);

// Whether `signature` is a valid signature of exactly `data` by `publicKey`.
// False for any key or signature that is not Base64 of the right length.
bool verifyDetached(std::span<const std::uint8_t> data, std::string_view signature,
                    std::string_view publicKey);

}  // namespace nimbra::linux_update
