#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/linux/update/Version.h"

namespace nimbra::linux_update {

// The update feed: an RSS document whose items each announce one release.
//
//   <rss version="2.0" xmlns:nimbra="https://brisval.example/xml/nimbra-update">
//     <channel>
//       <item>
//         <title>NIMBRA 0.5.11</title>
//         <nimbra:version>0.5.11</nimbra:version>
//         <description>Plain-text release notes.</description>           (optional)
//         <nimbra:releaseNotesLink>https://...</nimbra:releaseNotesLink>   (optional)
//         <enclosure url="https://.../nimbra_0.5.11_amd64.deb" length="123456"
//                    type="application/vnd.debian.binary-package"
//                    nimbra:edSignature="<Base64 of 64 bytes>"/>
//       </item>
//     </channel>
//   </rss>
//
// The feed comes from the network: every field is checked here, and a feed
// with one bad item is refused as a whole rather than partly believed.

inline constexpr std::size_t kMaxFeedBytes = 1024 * 1024;
inline constexpr std::uint64_t kMaxPackageBytes = 1024ull * 1024 * 1024;

struct AppcastItem {
  Version version;
  std::string title;                     // may be empty
  std::string notes;                     // plain text, never markup to render
  std::optional<std::string> notesLink;  // an https address, shown as a link
  std::string packageAddress;            // an https address
  std::uint64_t packageLength = 0;       // exact size in bytes, above zero
  std::string signature;                 // Base64 of a 64-byte Ed25519 signature
};

struct Appcast {
  std::vector<AppcastItem> items;  // in document order
};

// Why a feed was refused, in plain words (the English text is also the key
// of its translations).
struct FeedError {
  std::string message;
};

std::expected<Appcast, FeedError> parseAppcast(std::string_view document);

// The newest item strictly newer than `running`; none when there is none.
std::optional<AppcastItem> newestUpdate(const Appcast& feed, const Version& running);

// Whether `address` is an https address with a host (the scheme in any case).
bool isHttpsAddress(std::string_view address);

}  // namespace nimbra::linux_update
