#pragma once

#include <optional>
#include <string>

namespace nimbra {

// What the running program's package says about itself, filled in by the app
// (the core never reads the platform for it). An entry that is missing, or is
// not text, stays empty.
struct BuildInfo {
  std::optional<std::string> updateChannel;     // release channel of this build
  std::optional<std::string> feedAddress;       // https address of the update feed
  std::optional<std::string> feedPublicKey;     // the feed's signing key, Base64
  std::optional<std::string> bundleIdentifier;  // the program's identifier
  std::optional<std::string> shortVersion;      // the version shown to the user
};

// The version shown on the About page: the build's own, or "0.5.10" when the
// build does not say (missing or empty).
std::string aboutVersion(const BuildInfo& info);

}  // namespace nimbra
