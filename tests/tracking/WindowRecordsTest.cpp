/*
 * Tests how raw window records, whose fields may be missing, of the wrong kind or out of range,
 * become typed values. RawFields::integer converts a number by truncating towards zero and yields
 * nothing for any value that is not a number or does not fit the target type. From one ordered
 * record list, WindowRecords builds window numbers, window info, focus choices and anchor
 * candidates, each with its own rule for which fields are required and which take defaults. Focus
 * choices find each owner's app through a supplied function; here the lookUp table answers for a
 * fixed set of process IDs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "RawRecord.h"
#include "tracking/RawFields.h"
#include "tracking/WindowRecords.h"

namespace nimbra {
namespace {

using test::rawWindow;
// NaN and infinity are numbers yet fit no integer, so they exercise the range checks apart from
// the kind checks.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// --- Integer fields -------------------------------------------------------

struct IntegerCase {
  const char* name;
  RawValue value;
  std::optional<std::int64_t> as64;
  std::optional<std::int32_t> as32;
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }

class RawIntegerTest : public testing::TestWithParam<IntegerCase> {};

// Each value is converted at both widths to show that the range check follows the target type.
TEST_P(RawIntegerTest, ConvertsOnlyWhatFits) {
  const auto& c = GetParam();
  EXPECT_EQ(RawFields::integer<std::int64_t>(c.value), c.as64);
  EXPECT_EQ(RawFields::integer<std::int32_t>(c.value), c.as32);
}

// Doubles hold every integer up to 2^53 exactly, so the int32 limits appear as written; just below
// 2^63 the doubles are 1024 apart, so the largest one under it is 2^63 - 1024 =
// 9223372036854774784, and -2^63 is exactly int64's minimum.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawIntegerTest,
    testing::Values(IntegerCase{"Plain", 42.0, 42, 42}, IntegerCase{"Negative", -7.0, -7, -7},
                    IntegerCase{"FractionTruncates", 3.9, 3, 3},
                    IntegerCase{"NegativeFractionTruncatesTowardsZero", -3.9, -3, -3},
                    IntegerCase{"Absent", std::monostate{}, std::nullopt, std::nullopt},
                    IntegerCase{"Text", std::string("12"), std::nullopt, std::nullopt},
                    IntegerCase{"NaN", kNaN, std::nullopt, std::nullopt},
                    IntegerCase{"Infinity", kInf, std::nullopt, std::nullopt},
                    IntegerCase{"MinusInfinity", -kInf, std::nullopt, std::nullopt},
                    IntegerCase{"Huge", 1e300, std::nullopt, std::nullopt},
                    IntegerCase{"Int32MaxFits", 2147483647.0, 2147483647, 2147483647},
                    IntegerCase{"Int32MaxPlusOne", 2147483648.0, 2147483648, std::nullopt},
                    IntegerCase{"Int32Min", -2147483648.0, -2147483648,
                                std::numeric_limits<std::int32_t>::min()},
                    IntegerCase{"Int32MinMinusOne", -2147483649.0, -2147483649, std::nullopt},
                    // 2^63 is the first double past int64's range; the largest double
                    // below it fits.
                    IntegerCase{"TwoToThe63", 9223372036854775808.0, std::nullopt, std::nullopt},
                    IntegerCase{"LargestBelowTwoToThe63", 9223372036854774784.0,
                                9223372036854774784, std::nullopt},
                    IntegerCase{"MinusTwoToThe63", -9223372036854775808.0,
                                std::numeric_limits<std::int64_t>::min(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Window numbers and info ----------------------------------------------

TEST(WindowRecordsTest, WindowNumbersKeepOrderNegativesAndDuplicatesAndSkipOddNumbers) {
  // NaN, 1e300 and the text number are skipped, while -3, 0 and the repeated 5 are kept in list
  // order.
  std::vector<RawWindowRecord> records{rawWindow(5, 10), rawWindow(-3, 10),    rawWindow(kNaN, 10),
                                       rawWindow(5, 11), rawWindow(1e300, 10), rawWindow(0, 10)};
  records[3].ownerPID = std::monostate{};  // a number alone is enough here
  RawWindowRecord textNumber = rawWindow(0, 10);
  textNumber.number = std::string("9");
  records.push_back(textNumber);

  EXPECT_EQ(WindowRecords::windowNumbers(records), (std::vector<WindowNumber>{5, -3, 5, 0}));
  EXPECT_TRUE(WindowRecords::windowNumbers({}).empty());
}

TEST(WindowRecordsTest, WindowInfoNeedsNumberAndOwnerAndDefaultsTheRest) {
  RawWindowRecord bare;  // number and owner only
  bare.number = 7.0;
  bare.ownerPID = 20.0;

  RawWindowRecord oddKinds = rawWindow(8, 21);
  oddKinds.name = 3.0;                // not text
  oddKinds.layer = std::string("0");  // not a number
  oddKinds.bounds = RawBounds{std::string("wide"), 300.0};

  RawWindowRecord noOwner = rawWindow(9, 0);
  noOwner.ownerPID = std::monostate{};
  RawWindowRecord hugeOwner = rawWindow(10, 4e9);  // beyond 32 bits
  RawWindowRecord hugeLayer = rawWindow(11, 22);
  hugeLayer.layer = kInf;

  // Info needs a number and an owner that fits 32 bits; a name that is not text becomes empty, a
  // layer that is not a fitting integer becomes -1, and a width or height that is not a number
  // becomes 0.
  const auto info = WindowRecords::windowInfo(
      {bare, oddKinds, noOwner, hugeOwner, rawWindow(12, 23, 640, 480, 0.5, std::string("T"), 3.0),
       hugeLayer});
  // The records without an owner or with the 4e9 owner drop out; the rest keep their order, so the
  // infinite-layer record comes last with layer -1.
  ASSERT_EQ(info.size(), 4u);
  EXPECT_EQ(info[0], (NimbraWindowInfo{7, 20, "", -1, 0, 0}));
  EXPECT_EQ(info[1], (NimbraWindowInfo{8, 21, "", -1, 0, 300}));
  EXPECT_EQ(info[2], (NimbraWindowInfo{12, 23, "T", 3, 640, 480}));
  EXPECT_EQ(info[3], (NimbraWindowInfo{11, 22, "Doc", -1, 800, 600}));
}

// --- Focus choices ----------------------------------------------------------

constexpr ProcessID kOwn = 100;
constexpr ProcessID kEditor = 200;
constexpr ProcessID kAccessory = 201;
constexpr ProcessID kQuit = 202;
constexpr ProcessID kNameless = 203;
constexpr ProcessID kEmptyName = 204;

// Answers for a fixed set of process IDs, each with one trait: this process, an accessory app, a
// terminated app, no names, an empty name; any other ID is unknown.
std::optional<RunningApp> lookUp(ProcessID pid) {
  switch (pid) {
    case kOwn:
      return RunningApp{kOwn, "com.brisval.nimbra", "Nimbra"};
    case kEditor:
      return RunningApp{kEditor, "com.example.editor", "Editor"};
    case kAccessory:
      return RunningApp{kAccessory, "com.example.helper", "Helper", ActivationPolicy::accessory};
    case kQuit:
      return RunningApp{kQuit, "com.example.gone", "Gone", ActivationPolicy::regular, true};
    case kNameless:
      return RunningApp{kNameless, std::nullopt, std::nullopt};
    case kEmptyName:
      return RunningApp{kEmptyName, std::nullopt, std::string()};
    default:
      return std::nullopt;
  }
}

struct ChoiceCase {
  const char* name;
  RawWindowRecord record;
  bool offered;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

// These helpers spoil only the bounds or the layer of an otherwise ordinary editor window.
RawWindowRecord withoutBounds() {
  auto r = rawWindow(1, kEditor);
  r.bounds.reset();
  return r;
}

RawWindowRecord withBounds(RawValue width, RawValue height) {
  auto r = rawWindow(1, kEditor);
  r.bounds = RawBounds{std::move(width), std::move(height)};
  return r;
}

RawWindowRecord withLayer(RawValue layer) {
  auto r = rawWindow(1, kEditor);
  r.layer = std::move(layer);
  return r;
}

class FocusChoiceFilterTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(FocusChoiceFilterTest, OffersOnlyOrdinaryWindowsOfRegularApps) {
  const auto& c = GetParam();
  // Each case passes a single record, so the filter's verdict shows as zero or one choice.
  const auto choices = WindowRecords::focusChoices({c.record}, kOwn, lookUp);
  EXPECT_EQ(choices.size(), c.offered ? 1u : 0u);
}

// 160x110 is offered while 150 wide or 105 high is not, stricter than the anchor test's 120x100;
// alpha counts only when it is a number, with 0.05 accepted and NaN refused; the number must be
// positive, and the owner non-zero, not this process, and a known, regular, running app; the layer
// must be present and 0, and the bounds must hold numeric width and height.
INSTANTIATE_TEST_SUITE_P(
    Cases, FocusChoiceFilterTest,
    testing::Values(
        ChoiceCase{"Ordinary", rawWindow(1, kEditor), true},
        ChoiceCase{"SmallestOffered", rawWindow(1, kEditor, 160, 110), true},
        ChoiceCase{"TooNarrow", rawWindow(1, kEditor, 150, 400), false},
        ChoiceCase{"TooShort", rawWindow(1, kEditor, 200, 105), false},
        ChoiceCase{"NaNWidth", rawWindow(1, kEditor, kNaN, 600), false},
        ChoiceCase{"NaNHeight", rawWindow(1, kEditor, 800, kNaN), false},
        ChoiceCase{"NoAlpha", rawWindow(1, kEditor, 800, 600, std::monostate{}), true},
        ChoiceCase{"AlphaAtLimit", rawWindow(1, kEditor, 800, 600, 0.05), true},
        ChoiceCase{"AlmostTransparent", rawWindow(1, kEditor, 800, 600, 0.04), false},
        ChoiceCase{"NaNAlpha", rawWindow(1, kEditor, 800, 600, kNaN), false},
        ChoiceCase{"AlphaAsTextIgnored", rawWindow(1, kEditor, 800, 600, std::string("0")), true},
        ChoiceCase{"NumberZero", rawWindow(0, kEditor), false},
        ChoiceCase{"NegativeNumber", rawWindow(-4, kEditor), false},
        ChoiceCase{"PidZero", rawWindow(1, 0), false},
        ChoiceCase{"OwnProcess", rawWindow(1, kOwn), false},
        ChoiceCase{"AccessoryApp", rawWindow(1, kAccessory), false},
        ChoiceCase{"TerminatedApp", rawWindow(1, kQuit), false},
        ChoiceCase{"UnknownProcess", rawWindow(1, 999), false},
        ChoiceCase{"Layer3", withLayer(3.0), false},
        ChoiceCase{"NoLayer", withLayer(std::monostate{}), false},
        ChoiceCase{"NaNLayer", withLayer(kNaN), false},
        ChoiceCase{"NoBounds", withoutBounds(), false},
        ChoiceCase{"BoundsWithoutWidth", withBounds(std::monostate{}, 600.0), false},
        ChoiceCase{"BoundsWithTextHeight", withBounds(800.0, std::string("600")), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Titles lose surrounding whitespace, and the last record's title is made only of characters that
// trim away; an app with no name or an empty name is shown as Application.
TEST(WindowRecordsTest, FocusChoiceCarriesNameTrimmedTitleAndSize) {
  const auto choices = WindowRecords::focusChoices(
      {rawWindow(3, kEditor, 900, 700, std::monostate{}, std::string("  Report.txt\n")),
       rawWindow(4, kEditor, 900, 700, std::monostate{}, std::monostate{}),
       rawWindow(5, kNameless, 640, 480, 1.0, std::string("Untitled")),
       rawWindow(6, kEmptyName, 640, 480, 1.0, std::string("\u3000\u00a0"))},
      kOwn, lookUp);
  ASSERT_EQ(choices.size(), 4u);
  EXPECT_EQ(choices[0], (NimbraWindowChoice{3, kEditor, "Editor", "Report.txt", 900, 700}));
  EXPECT_EQ(choices[0].displayName(), "Editor \u2014 Report.txt");
  EXPECT_EQ(choices[1].windowTitle, "");
  EXPECT_EQ(choices[1].displayName(), "Editor");
  EXPECT_EQ(choices[2].displayName(), "Application \u2014 Untitled");
  EXPECT_EQ(choices[3].displayName(), "Application");
}

TEST(WindowRecordsTest, FocusChoicesKeepListOrderAndDuplicatesAndLookEachAppUpOnce) {
  std::map<ProcessID, int> lookups;
  auto counting = [&](ProcessID pid) {
    ++lookups[pid];
    return lookUp(pid);
  };
  // The four records name two processes; the counting wrapper shows each is looked up once though
  // the editor owns three records, and window 9 is offered twice.
  const auto choices = WindowRecords::focusChoices({rawWindow(9, kEditor), rawWindow(2, kNameless),
                                                    rawWindow(9, kEditor), rawWindow(5, kEditor)},
                                                   kOwn, counting);
  std::vector<WindowNumber> ids;
  for (const auto& c : choices) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<WindowNumber>{9, 2, 9, 5}));
  EXPECT_EQ(lookups, (std::map<ProcessID, int>{{kEditor, 1}, {kNameless, 1}}));
}

// --- Anchor candidates -------------------------------------------------------

TEST(WindowRecordsTest, CandidatesNeedTheCoreFieldsAndDefaultAlphaToOne) {
  RawWindowRecord noLayer = rawWindow(2, kEditor);
  noLayer.layer = std::monostate{};
  // Only the records without a layer or without bounds drop out; alpha that is absent or text
  // becomes 1.0, and neither the accessory app nor the 0.04 alpha is filtered here.
  const auto candidates = WindowRecords::candidates(
      {rawWindow(1, kEditor, 150, 400), noLayer, rawWindow(3, kEditor, 200, 105, 0.04),
       withoutBounds(),
       rawWindow(4, kAccessory, 300, 300, std::string("x"), std::monostate{}, 8.0)});
  ASSERT_EQ(candidates.size(), 3u);
  EXPECT_EQ(candidates[0], (NimbraWindowCandidate{1, kEditor, 0, 150, 400, 1.0}));
  EXPECT_TRUE(candidates[0].isUsableWindow());  // too narrow to pin, wide enough to anchor
  EXPECT_EQ(candidates[1], (NimbraWindowCandidate{3, kEditor, 0, 200, 105, 0.04}));
  EXPECT_FALSE(candidates[1].isUsableWindow());  // alpha 0.04
  EXPECT_EQ(candidates[2], (NimbraWindowCandidate{4, kAccessory, 8, 300, 300, 1.0}));
}

}  // namespace
}  // namespace nimbra
