/*
 * Tests checkUpdateConfiguration, which compares a build's update settings with the expected ones
 * and returns the first failing check as a result code. It also tests parseAddress, which splits
 * an address into scheme and host. The fault suite starts from a valid configuration and spoils it
 * in one or two places. Rows that spoil two things fix the order of the checks: channel, then
 * identifier, then exact feed equality, then the feed's scheme and host, then the key. The address
 * table covers user info, ports, IPv6 brackets, missing authority or host, and characters that are
 * not allowed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "BuildSettings.h"
#include "updates/UpdateConfiguration.h"

namespace nimbra {
namespace {

using R = UpdateConfigurationResult;

// 32 bytes of 0x00..0x1f, and 31 and 33 bytes of the same run.
constexpr const char* kKey32 = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
// Lengths on both sides of the required one, both valid Base64, so only the length can fail them.
constexpr const char* kKey31 = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHg==";
constexpr const char* kKey33 = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8g";

UpdateExpectations expectations() {
  return {"live", "com.brisval.nimbra", "updates.brisval.example",
          "https://updates.brisval.example/updates/nimbra/live/appcast.xml"};
}

// Every field matches expectations() and the key has the accepted length. Each fault row changes
// only what it names.
BuildInfo validInfo() {
  BuildInfo info;
  info.updateChannel = "live";
  info.bundleIdentifier = "com.brisval.nimbra";
  info.feedAddress = "https://updates.brisval.example/updates/nimbra/live/appcast.xml";
  info.feedPublicKey = kKey32;
  info.shortVersion = "1.2.3";
  return info;
}

TEST(UpdateConfigurationTest, TheCompleteConfigurationIsValid) {
  EXPECT_EQ(checkUpdateConfiguration(validInfo(), expectations()), R::valid);
}

TEST(UpdateConfigurationTest, TheBuildSettingsMakeTheDefaultFeed) {
  // The default expectations come from the build settings. Only the host of the feed comes from
  // them; the path is fixed.
  const auto fromBuild = UpdateExpectations::fromBuildSettings();
  EXPECT_EQ(fromBuild.channel, build::updateChannel);
  EXPECT_EQ(fromBuild.identifier, build::identifier);
  EXPECT_EQ(fromBuild.host, build::updateHost);
  EXPECT_EQ(fromBuild.feedAddress,
            std::string("https://") + build::updateHost + "/updates/nimbra/live/appcast.xml");
}

struct FaultCase {
  const char* name;
  std::function<void(BuildInfo&, UpdateExpectations&)> spoil;
  R expected;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class UpdateConfigurationFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(UpdateConfigurationFaultTest, StopsAtTheFirstFailingTest) {
  BuildInfo info = validInfo();
  UpdateExpectations expected = expectations();
  // spoil edits these copies in place before the check.
  GetParam().spoil(info, expected);
  EXPECT_EQ(checkUpdateConfiguration(info, expected), GetParam().expected);
}

// An address that equals the expected feed but fails a later test can only
// come from odd build settings; those rows set both to the same text.
void feedBoth(BuildInfo& info, UpdateExpectations& expected, const char* address) {
  info.feedAddress = address;
  expected.feedAddress = address;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UpdateConfigurationFaultTest,
    testing::Values(
        FaultCase{"NoChannel", [](auto& i, auto&) { i.updateChannel.reset(); }, R::channelMismatch},
        FaultCase{"OtherChannel", [](auto& i, auto&) { i.updateChannel = "beta"; },
                  R::channelMismatch},
        FaultCase{"ChannelWinsOverEverythingElse",
                  [](auto& i, auto&) {
                    // Everything else is cleared, and the channel differs only in case. The
                    // channel mismatch is still what comes back, and the comparison is
                    // case-sensitive.
                    i = BuildInfo{};
                    i.updateChannel = "Live";
                  },
                  R::channelMismatch},
        FaultCase{"EmptyExpectedChannelAndNoChannel",
                  [](auto& i, auto& e) {
                    // Even when the expected channel is empty, a missing channel is not a match.
                    i.updateChannel.reset();
                    e.channel.clear();
                  },
                  R::channelMismatch},
        FaultCase{"OtherIdentifier",
                  [](auto& i, auto&) {
                    i.bundleIdentifier = "com.brisval.other";
                    // The feed is removed too, yet identifier mismatch comes back, so the
                    // identifier is checked before the feed.
                    i.feedAddress.reset();
                  },
                  R::identifierMismatch},
        FaultCase{"NoIdentifier", [](auto& i, auto&) { i.bundleIdentifier.reset(); },
                  R::identifierMismatch},
        FaultCase{"SchemeInUpperCase",
                  [](auto& i, auto&) {
                    // The feed comparison is exact text. Other case in the scheme or host, or a
                    // trailing space, does not match.
                    i.feedAddress =
                        "HTTPS://updates.brisval.example/updates/nimbra/live/appcast.xml";
                  },
                  R::feedAddressMismatch},
        FaultCase{"HostInUpperCase",
                  [](auto& i, auto&) {
                    i.feedAddress =
                        "https://UPDATES.brisval.example/updates/nimbra/live/appcast.xml";
                  },
                  R::feedAddressMismatch},
        FaultCase{"TrailingSpace",
                  [](auto& i, auto&) {
                    i.feedAddress =
                        "https://updates.brisval.example/updates/nimbra/live/appcast.xml ";
                  },
                  R::feedAddressMismatch},
        FaultCase{"PlainHttp",
                  [](auto& i, auto&) {
                    i.feedAddress =
                        "http://updates.brisval.example/updates/nimbra/live/appcast.xml";
                    // The key is broken too, yet the feed result comes first.
                    i.feedPublicKey = "broken";
                  },
                  R::feedAddressMismatch},
        FaultCase{"NoFeed", [](auto& i, auto&) { i.feedAddress.reset(); }, R::feedAddressMismatch},
        FaultCase{"ExpectedFeedIsHttp",
                  [](auto& i, auto& e) {
                    // Both sides hold the same http address, so equality passes and the https
                    // check is the one that fails.
                    feedBoth(i, e,
                             "http://updates.brisval.example/updates/nimbra/live/appcast.xml");
                  },
                  R::feedSchemeNotHttps},
        FaultCase{"ExpectedFeedHasNoScheme",
                  [](auto& i, auto& e) {
                    // An address without a scheme also fails the https check.
                    feedBoth(i, e, "updates.brisval.example/updates/nimbra/live/appcast.xml");
                  },
                  R::feedSchemeNotHttps},
        FaultCase{"ExpectedFeedOnOtherHost",
                  [](auto& i, auto& e) {
                    // https, and equal on both sides, but the host is not expectations().host.
                    feedBoth(i, e, "https://mirror.example/updates/nimbra/live/appcast.xml");
                  },
                  R::feedHostMismatch},
        FaultCase{
            "ExpectedFeedHasNoHost",
            [](auto& i, auto& e) { feedBoth(i, e, "https:///updates/nimbra/live/appcast.xml"); },
            R::feedHostMismatch},
        FaultCase{"UpperCaseSchemeStillHttps",
                  [](auto& i, auto& e) {
                    // Here the upper-case scheme passes as https, unlike in the exact comparison,
                    // so the check reaches the missing key.
                    feedBoth(i, e,
                             "HTTPS://updates.brisval.example/updates/nimbra/live/appcast.xml");
                    i.feedPublicKey.reset();
                  },
                  R::publicKeyInvalid},
        FaultCase{"NoKey", [](auto& i, auto&) { i.feedPublicKey.reset(); }, R::publicKeyInvalid},
        FaultCase{"KeyOf31Bytes", [](auto& i, auto&) { i.feedPublicKey = kKey31; },
                  R::publicKeyInvalid},
        FaultCase{"KeyOf33Bytes", [](auto& i, auto&) { i.feedPublicKey = kKey33; },
                  R::publicKeyInvalid},
        FaultCase{"KeyWithLineBreak",
                  [](auto& i, auto&) {
                    // A line break inside otherwise valid key text fails, just as the strict
                    // Base64 tests refuse one.
                    i.feedPublicKey = "AAECAwQFBgcICQoLDA0ODxAREhMU\nFRYXGBkaGxwdHh8=";
                  },
                  R::publicKeyInvalid},
        FaultCase{"KeyNotBase64", [](auto& i, auto&) { i.feedPublicKey = "not a key"; },
                  R::publicKeyInvalid}),
    [](const auto& info) { return info.param.name; });

// One row of the address table. An empty scheme means parseAddress must return nullopt; an empty
// host means an address that has no host.
struct AddressCase {
  const char* name;
  const char* address;
  std::optional<std::string> scheme;  // none: not an address
  std::optional<std::string> host;
};
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class ParseAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(ParseAddressTest, FindsSchemeAndHost) {
  const auto parts = parseAddress(GetParam().address);
  // Whether parsing succeeds must match whether the row expects a scheme. Failing rows stop here.
  ASSERT_EQ(parts.has_value(), GetParam().scheme.has_value());
  if (!parts) return;
  EXPECT_EQ(parts->scheme, *GetParam().scheme);
  // host is optional, so rows with no authority or an empty one compare against nullopt.
  EXPECT_EQ(parts->host, GetParam().host);
}

// User info and port are left out of the host. An @ after the path's slash, or a ? right after the
// host, ends the host. IPv6 brackets are removed. A scheme starting with a digit, a space
// anywhere, or an unclosed bracket makes the text no address.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ParseAddressTest,
    testing::Values(
        AddressCase{"Plain", "https://a.example/x", "https", "a.example"},
        AddressCase{"PortAndUser", "https://u:p@a.example:8443/x?q#f", "https", "a.example"},
        AddressCase{"AtInPathIsNotUser", "https://a.example/@b.example", "https", "a.example"},
        AddressCase{"QueryRightAfterHost", "https://a.example?x=/y", "https", "a.example"},
        AddressCase{"Ipv6", "https://[::1]:443/x", "https", "::1"},
        AddressCase{"NoAuthority", "mailto:someone@a.example", "mailto", std::nullopt},
        AddressCase{"EmptyHost", "https:///x", "https", std::nullopt},
        AddressCase{"NoScheme", "a.example/x", std::nullopt, std::nullopt},
        AddressCase{"SchemeStartsWithDigit", "1https://a.example", std::nullopt, std::nullopt},
        AddressCase{"Space", "https://a.example/a b", std::nullopt, std::nullopt},
        AddressCase{"UnclosedBracket", "https://[::1/x", std::nullopt, std::nullopt},
        AddressCase{"Empty", "", std::nullopt, std::nullopt}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace nimbra
