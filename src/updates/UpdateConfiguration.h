#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "updates/BuildInfo.h"

namespace nimbra {

// What a correctly packaged build must say about its updates.
struct UpdateExpectations {
  std::string channel;      // the release channel this build expects
  std::string identifier;   // the program's own identifier
  std::string host;         // the host that serves the feed
  std::string feedAddress;  // the one feed address a build may carry

  // From the build settings; the feed address is defaultFeedAddress(host).
  static UpdateExpectations fromBuildSettings();
};

// The live feed on the update host.
std::string defaultFeedAddress(std::string_view host);

// The outcome of the configuration check: valid, or the first test that failed.
enum class UpdateConfigurationResult {
  valid,
  channelMismatch,      // the build's channel is not the expected one
  identifierMismatch,   // the build's identifier is not ours
  feedAddressMismatch,  // the feed address differs from the default, by even one character
  feedSchemeNotHttps,   // the address has no scheme, or one other than https
  feedHostMismatch,     // the address has no host, or another one
  publicKeyInvalid,     // the key is not strict Base64 of exactly 32 bytes
};

// Runs the tests in that order and stops at the first failure. A missing
// entry reads as empty text and fails its own test.
UpdateConfigurationResult checkUpdateConfiguration(const BuildInfo& info,
                                                   const UpdateExpectations& expected);

// The parts of an address the check looks at. None when the text is not an
// address (no "scheme:" start, or spaces and control characters in it).
struct AddressParts {
  std::string scheme;               // as written
  std::optional<std::string> host;  // without user, port or brackets; none when empty
};
std::optional<AddressParts> parseAddress(std::string_view address);

}  // namespace nimbra
