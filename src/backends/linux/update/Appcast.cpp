/*
 * Parses an update feed: RSS XML whose channel items each describe one release, with a version, an
 * optional release-notes link, and an enclosure giving the download address, size and signature.
 * parseAppcast checks the size and the XML, then runs parseItem on each item and fails the whole
 * feed on the first bad one. newestUpdate then chooses among the items that passed.
 */
#include "backends/linux/update/Appcast.h"

#include <charconv>
#include <pugixml.hpp>

#include "model/TextKey.h"
#include "updates/Base64.h"
#include "updates/UpdateConfiguration.h"

namespace nimbra::linux_update {

namespace {

constexpr std::size_t kSignatureBytes = 64;

FeedError fail(const char* message) { return FeedError{message}; }

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// A missing child gives an empty string; for the notes link that means there is no link.
std::string childText(const pugi::xml_node& item, const char* name) {
  return trimmed(item.child(name).text().as_string());
}

std::optional<std::uint64_t> parseLength(std::string_view text) {
  std::uint64_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Only plain decimal digits filling the whole text pass: "1024" is accepted, while " 1024",
  // "1024 bytes", "0", a value over kMaxPackageBytes, or one overflowing uint64 (ec set) all fail.
  if (text.empty() || ec != std::errc() || ptr != end || value == 0 || value > kMaxPackageBytes) {
    return std::nullopt;
  }
  return value;
}

bool isSignature(std::string_view text) {
  // Requires strict Base64 decoding to exactly 64 bytes; the signature is not verified against
  // anything here.
  const auto bytes = decodeBase64Strict(text);
  return bytes && bytes->size() == kSignatureBytes;
}

std::expected<AppcastItem, FeedError> parseItem(const pugi::xml_node& node) {
  auto version = Version::parse(childText(node, "nimbra:version"));
  if (!version)
    return std::unexpected(
        fail(textKey("The update feed lists a version that is not a valid version number.")));
  AppcastItem item{
      *version, childText(node, "title"), childText(node, "description"), std::nullopt, {}, 0, {}};

  // The link is optional, but when present it must be an https address.
  if (const auto link = childText(node, "nimbra:releaseNotesLink"); !link.empty()) {
    if (!isHttpsAddress(link)) {
      return std::unexpected(
          fail(textKey("The update feed links to release notes without a secure connection.")));
    }
    item.notesLink = link;
  }

  const pugi::xml_node enclosure = node.child("enclosure");
  if (!enclosure)
    return std::unexpected(fail(textKey("The update feed lists an update without a download.")));
  // Attribute values are used as they are, unlike child texts, which are trimmed.
  item.packageAddress = enclosure.attribute("url").as_string();
  if (!isHttpsAddress(item.packageAddress)) {
    return std::unexpected(
        fail(textKey("The update feed lists a download without a secure connection.")));
  }
  const auto length = parseLength(enclosure.attribute("length").as_string());
  if (!length)
    return std::unexpected(fail(textKey("The update feed lists a download without a valid size.")));
  item.packageLength = *length;
  item.signature = enclosure.attribute("nimbra:edSignature").as_string();
  if (!isSignature(item.signature)) {
    return std::unexpected(
        fail(textKey("The update feed lists an update without a valid signature.")));
  }
  return item;
}

}  // namespace

bool isHttpsAddress(std::string_view address) {
  const auto parts = parseAddress(address);
  if (!parts || !parts->host) return false;
  const std::string& s = parts->scheme;
  // Setting bit 0x20 lowers ASCII capitals, so "HTTPS" and "https" both match; any other scheme,
  // or an address without a host, fails.
  return s.size() == 5 && (s[0] | 0x20) == 'h' && (s[1] | 0x20) == 't' && (s[2] | 0x20) == 't' &&
         (s[3] | 0x20) == 'p' && (s[4] | 0x20) == 's';
}

std::expected<Appcast, FeedError> parseAppcast(std::string_view document) {
  if (document.size() > kMaxFeedBytes)
    return std::unexpected(fail(textKey("The update feed is too large.")));
  pugi::xml_document xml;
  // The default options: no document type declarations, no entities beyond
  // the five predefined ones, so nothing in the feed can reach other files.
  const auto parsed =
      xml.load_buffer(document.data(), document.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) return std::unexpected(fail(textKey("The update feed is not valid XML.")));

  const pugi::xml_node channel = xml.child("rss").child("channel");
  if (!channel)
    return std::unexpected(fail(textKey("The update feed is not in the expected format.")));
  Appcast feed;
  for (const pugi::xml_node& node : channel.children("item")) {
    auto item = parseItem(node);
    // One bad item rejects the whole feed; a channel with no items gives an empty feed.
    if (!item) return std::unexpected(item.error());
    feed.items.push_back(std::move(*item));
  }
  return feed;
}

std::optional<AppcastItem> newestUpdate(const Appcast& feed, const Version& running) {
  const AppcastItem* best = nullptr;
  for (const auto& item : feed.items) {
    // Only versions strictly newer than running count, and among equal versions the first listed
    // is kept: running 1.2 with items 1.1, 1.4 and 1.3 picks 1.4.
    if (item.version > running && (!best || item.version > best->version)) best = &item;
  }
  if (!best) return std::nullopt;
  return *best;
}

}  // namespace nimbra::linux_update
