/*
 * Checks that the packaged build information matches the update settings the program was built
 * with. Channel, identifier and the exact feed address are compared first. Then the feed is parsed
 * for an https scheme and the expected host, and the signing key must decode strictly to 32 bytes.
 * The first failed check decides the result.
 */
#include "updates/UpdateConfiguration.h"

#include <algorithm>

#include "BuildSettings.h"
#include "updates/Base64.h"

namespace nimbra {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

constexpr std::size_t kPublicKeyBytes = 32;

}  // namespace

// The expected feed comes from the build's host alone, so the channel, the identifier and the feed
// all come from the same build settings.
UpdateExpectations UpdateExpectations::fromBuildSettings() {
  return {build::updateChannel, build::identifier, build::updateHost,
          defaultFeedAddress(build::updateHost)};
}

// Only the host varies; the scheme and the path are fixed.
std::string defaultFeedAddress(std::string_view host) {
  return "https://" + std::string(host) + "/updates/nimbra/live/appcast.xml";
}

std::optional<AddressParts> parseAddress(std::string_view address) {
  // Empty text, spaces, control characters and DEL all reject the address before any parsing.
  const bool printable = std::all_of(address.begin(), address.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u != 0x7F;
  });
  if (address.empty() || !printable) return std::nullopt;

  const auto colon = address.find(':');
  // A scheme needs at least one character before the colon and must start with a letter.
  if (colon == std::string_view::npos || colon == 0 || !isAlpha(address[0])) return std::nullopt;
  const std::string_view scheme = address.substr(0, colon);
  const bool schemeOk = std::all_of(scheme.begin(), scheme.end(), [](char c) {
    return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.';
  });
  if (!schemeOk) return std::nullopt;

  AddressParts parts{std::string(scheme), std::nullopt};
  std::string_view rest = address.substr(colon + 1);
  if (!rest.starts_with("//")) return parts;  // "mailto:x" has a scheme and no host

  rest.remove_prefix(2);
  // The authority runs up to the first "/", "?" or "#", or to the end of the text.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // The last "@" ends the user part, so only what follows it is taken as the host.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string_view host;
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // A bracketed host is returned without its brackets. A missing "]" makes the whole address
    // invalid.
    host = authority.substr(1, close - 1);
  } else {
    // Anything after the first ":" is treated as a port and cut off.
    host = authority.substr(0, authority.find(':'));
  }
  if (!host.empty()) parts.host = std::string(host);
  return parts;
}

UpdateConfigurationResult checkUpdateConfiguration(const BuildInfo& info,
                                                   const UpdateExpectations& expected) {
  using R = UpdateConfigurationResult;
  // An empty expectation is a build without update settings: a build that
  // says nothing must not pass for one that matches.
  if (expected.channel.empty() || info.updateChannel.value_or("") != expected.channel) {
    return R::channelMismatch;
  }
  if (expected.identifier.empty() || info.bundleIdentifier.value_or("") != expected.identifier) {
    return R::identifierMismatch;
  }

  const std::string feed = info.feedAddress.value_or("");
  // The exact text match comes first. A feed that differs in any way, even only in case, is
  // reported as a mismatch before its scheme or host is examined.
  if (feed != expected.feedAddress) return R::feedAddressMismatch;
  const auto parts = parseAddress(feed);
  // The scheme is compared without regard to case, so "HTTPS" passes.
  if (!parts || asciiLower(parts->scheme) != "https") return R::feedSchemeNotHttps;
  if (!parts->host || *parts->host != expected.host) return R::feedHostMismatch;

  const auto key = decodeBase64Strict(info.feedPublicKey.value_or(""));
  // The key must decode to exactly 32 bytes. For example, 44 characters with one pad make 11
  // groups × 3 − 1 = 32 bytes.
  if (!key || key->size() != kPublicKeyBytes) return R::publicKeyInvalid;
  return R::valid;
}

}  // namespace nimbra
