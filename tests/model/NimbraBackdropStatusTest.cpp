/*
 * Tests NimbraBackdropStatus against a hand-written table of each case's raw text and user
 * message. The tests check that raw text round-trips, that parsing accepts only the exact case
 * name, and that the cases stay distinct in a hash set. Compile-time checks confirm it is
 * raw-representable but not a settings enumeration.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <unordered_set>

#include "model/NimbraBackdropStatus.h"

namespace nimbra {
namespace {

struct StatusRow {
  NimbraBackdropStatus status;
  std::string_view raw;
  std::string_view message;
};

// Written out here rather than taken from the implementation's table.
constexpr StatusRow kStatuses[] = {
    {NimbraBackdropStatus::paused, "paused", "Paused \xE2\x80\x94 settings saved"},
    {NimbraBackdropStatus::noWindow, "noWindow", "Select an ordinary app window to focus"},
    {NimbraBackdropStatus::applying, "applying", "Applying background effect\xE2\x80\xA6"},
    {NimbraBackdropStatus::active, "active", "Background effect active"},
    {NimbraBackdropStatus::unverified, "unverified",
     "Cannot verify window order \xE2\x80\x94 use Compatibility mode"},
    {NimbraBackdropStatus::orderingUnavailable, "orderingUnavailable",
     "The window manager blocked background positioning \xE2\x80\x94 try Compatibility mode"},
    {NimbraBackdropStatus::compatibility, "compatibility",
     "Compatibility mode: live window cutout"},
    {NimbraBackdropStatus::needsAccessibility, "needsAccessibility",
     "Compatibility mode needs Accessibility access"},
};

TEST(NimbraBackdropStatus, EveryCaseRoundTripsThroughItsRawTextAndHasItsMessage) {
  for (const auto& row : kStatuses) {
    // Each failure names the row it came from.
    SCOPED_TRACE(std::string(row.raw));
    EXPECT_EQ(rawValue(row.status), row.raw);
    EXPECT_EQ(fromRaw<NimbraBackdropStatus>(row.raw), row.status);
    EXPECT_EQ(message(row.status), row.message);
  }
}

TEST(NimbraBackdropStatus, ParsesOnlyTheExactCaseName) {
  for (std::string_view text :
       {"Paused", "PAUSED", "paused ", "nowindow", "Background effect active", ""}) {
    SCOPED_TRACE(std::string(text));
    EXPECT_EQ(fromRaw<NimbraBackdropStatus>(text), std::nullopt);
  }
}

TEST(NimbraBackdropStatus, HashesEachCaseApart) {
  std::unordered_set<NimbraBackdropStatus> seen;
  for (const auto& row : kStatuses) seen.insert(row.status);
  // The set needs a std::hash for the type, and its size equal to the row count shows every case
  // is distinct.
  EXPECT_EQ(seen.size(), std::size(kStatuses));
  EXPECT_TRUE(seen.contains(NimbraBackdropStatus::active));
}

// The status line is not a setting: it has no id and no list of cases.
static_assert(RawRepresentable<NimbraBackdropStatus>);
static_assert(!SettingsEnumeration<NimbraBackdropStatus>);

}  // namespace
}  // namespace nimbra
