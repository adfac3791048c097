/*
 * Tests two pieces. AccessibilityValues::screenFrame turns a top-left position and size into a
 * screen-space Rect, or refuses values that are not finite or out of range. AccessibilityReader
 * reads focused and listed window frames through a simulated accessibility service over a
 * simulated desktop. The fixture builds an editor with two windows, and each test spoils one
 * aspect: permission, the process, responsiveness, or the kind of one returned value. The service
 * records its reads and timeouts so the tests can check what was asked.
 */
#include <gtest/gtest.h>

#include <limits>

#include "backends/sim/SimAccessibility.h"
#include "backends/sim/SimDesktop.h"
#include "backends/sim/SimMainLoop.h"
#include "tracking/AccessibilityReader.h"
#include "tracking/AccessibilityValues.h"

namespace nimbra {
namespace {

using sim::SimAccessibility;
// Used to show that non-finite inputs are refused, not converted.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// --- Conversion and sanity ------------------------------------------------

struct FrameCase {
  const char* name;
  // Measured down from the top; the expected Rect is measured up.
  Point position;  // top-left space
  Size size;
  double top;
  std::optional<Rect> expected;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class ScreenFrameTest : public testing::TestWithParam<FrameCase> {};

TEST_P(ScreenFrameTest, ConvertsOrRejects) {
  const auto& c = GetParam();
  EXPECT_EQ(AccessibilityValues::screenFrame(c.position, c.size, c.top), c.expected);
}

// The y is flipped as top − y − height. For Converted, 1080 − 50 − 600 = 430. Sizes must exceed
// 24, and coordinates and sizes must stay below a million in magnitude. In ConvertedOutOfRange,
// 900000 + 900000 − 600 = 1799400, so the result itself is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenFrameTest,
    testing::Values(
        FrameCase{"Converted", {100, 50}, {800, 600}, 1080, Rect{100, 430, 800, 600}},
        FrameCase{
            "AboveThePrimaryScreen", {-300, -700}, {400, 300}, 1080, Rect{-300, 1480, 400, 300}},
        FrameCase{"SmallestAccepted", {0, 0}, {24.5, 24.5}, 1080, Rect{0, 1055.5, 24.5, 24.5}},
        FrameCase{"Width24", {0, 0}, {24, 400}, 1080, std::nullopt},
        FrameCase{"Height24", {0, 0}, {400, 24}, 1080, std::nullopt},
        FrameCase{"NegativeSize", {0, 0}, {-800, -600}, 1080, std::nullopt},
        FrameCase{"XAtAMillion", {1'000'000, 0}, {800, 600}, 1080, std::nullopt},
        FrameCase{
            "XJustBelowAMillion", {999'999, 0}, {800, 600}, 1080, Rect{999'999, 480, 800, 600}},
        FrameCase{"YAtMinusAMillion", {0, -1'000'000}, {800, 600}, 1080, std::nullopt},
        FrameCase{"HugeWidth", {0, 0}, {1e6, 600}, 1080, std::nullopt},
        FrameCase{"NaNPosition", {kNaN, 0}, {800, 600}, 1080, std::nullopt},
        FrameCase{"InfiniteHeight", {0, 0}, {800, kInf}, 1080, std::nullopt},
        FrameCase{"NaNTop", {0, 0}, {800, 600}, kNaN, std::nullopt},
        FrameCase{"InfiniteTop", {0, 0}, {800, 600}, kInf, std::nullopt},
        // Every input is in range; the converted y is not.
        FrameCase{"ConvertedOutOfRange", {0, -900'000}, {800, 600}, 900'000, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Reads over the simulated service ----------------------------------------

class AccessibilityReaderTest : public testing::Test {
 protected:
  // Each test starts with permission granted, so only the tests that withdraw it see the untrusted
  // path.
  AccessibilityReaderTest() { ax.setTrusted(true); }

  static constexpr double kTop = 1080;
  sim::SimMainLoop loop;
  sim::SimDesktop desktop{loop};
  SimAccessibility ax{desktop};
  AccessibilityReader reader{ax};
  ProcessID editor = desktop.addApp("com.example.editor", "Editor");
  // Screen space; the sim reports them top-left as the real service does.
  WindowNumber back = desktop.addWindow(editor, "Back", Rect{10, 20, 500, 400});
  WindowNumber front = desktop.addWindow(editor, "Front", Rect{100, 430, 800, 600});
};

// windows lists front before back. Each element the reader touches must carry the 0.25-second
// timeout, so a hung application cannot stall the caller for long.
TEST_F(AccessibilityReaderTest, ReadsFocusedAndAllWindowsInScreenSpaceWithShortTimeouts) {
  EXPECT_EQ(reader.focusedWindow(editor, kTop), (Rect{100, 430, 800, 600}));
  EXPECT_EQ(reader.windows(editor, kTop),
            (std::vector<Rect>{{100, 430, 800, 600}, {10, 20, 500, 400}}));
  for (ElementRef e : {SimAccessibility::appElement(editor), SimAccessibility::elementOfWindow(front),
                       SimAccessibility::elementOfWindow(back)}) {
    EXPECT_EQ(ax.timeoutOf(e), seconds(0.25));
  }
}

// A minimised window is dropped from the list, and a 24-wide frame fails the size rule, as in the
// Width24 case.
TEST_F(AccessibilityReaderTest, MinimisedAndAbsurdWindowsHaveNoFrame) {
  desktop.setMinimized(back, true);
  desktop.moveWindow(front, Rect{0, 0, 24, 400});
  EXPECT_EQ(reader.focusedWindow(editor, kTop), std::nullopt);
  EXPECT_TRUE(reader.windows(editor, kTop).empty());
}

TEST_F(AccessibilityReaderTest, NoPermissionOrNoProcessReadsNothing) {
  ax.setTrusted(false);
  EXPECT_EQ(reader.focusedWindow(editor, kTop), std::nullopt);
  EXPECT_TRUE(reader.windows(editor, kTop).empty());
  // Without trust, or for a process id of 0 or below, the reader returns before any read reaches
  // the service.
  EXPECT_TRUE(ax.reads().empty());
  ax.setTrusted(true);
  EXPECT_EQ(reader.focusedWindow(0, kTop), std::nullopt);
  EXPECT_TRUE(reader.windows(-5, kTop).empty());
  EXPECT_TRUE(ax.reads().empty());
}

TEST_F(AccessibilityReaderTest, UnresponsiveOrQuitApplicationsGiveNothing) {
  ax.setUnresponsive(editor, true);
  EXPECT_EQ(reader.focusedWindow(editor, kTop), std::nullopt);
  EXPECT_TRUE(reader.windows(editor, kTop).empty());
  ax.setUnresponsive(editor, false);
  desktop.terminate(editor);
  EXPECT_EQ(reader.focusedWindow(editor, kTop), std::nullopt);
  EXPECT_TRUE(reader.windows(editor, kTop).empty());
}

// Each row spoils one read of the front (focused) window or of the app.
struct KindCase {
  const char* name;
  // Chooses whether the application element or the front window's element gets the scripted
  // result.
  bool onApp;  // else on the front window
  AXAttribute attribute;
  std::expected<AXValue, AXError> result;
  bool frameExpected;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class AccessibilityKindTest : public AccessibilityReaderTest,
                              public testing::WithParamInterface<KindCase> {};

TEST_P(AccessibilityKindTest, FocusedFrameNeedsValuesOfTheRightKind) {
  const auto& c = GetParam();
  ax.script(c.onApp ? SimAccessibility::appElement(editor) : SimAccessibility::elementOfWindow(front),
            c.attribute, c.result);
  EXPECT_EQ(reader.focusedWindow(editor, kTop).has_value(), c.frameExpected);
}

// A failed or wrongly typed focused-window read leaves no frame. A failed or wrongly typed
// minimised flag does not block the read, and the frame is still given. Position or size reads
// that fail, carry the other geometry type, cannot be extracted, or hold NaN give no frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccessibilityKindTest,
    testing::Values(
        KindCase{"FocusedReadFails", true, AXAttribute::focusedWindow,
                 std::unexpected(AXError::failure), false},
        KindCase{"FocusedIsNotAnElement", true, AXAttribute::focusedWindow, AXValue{true}, false},
        KindCase{"FocusedIsElementZero", true, AXAttribute::focusedWindow, AXValue{AXElement{0}},
                 false},
        KindCase{"MinimisedReadFailsStillReads", false, AXAttribute::minimized,
                 std::unexpected(AXError::failure), true},
        KindCase{"MinimisedOfAnotherKindStillReads", false, AXAttribute::minimized,
                 AXValue{std::string("yes")}, true},
        KindCase{"PositionReadTimesOut", false, AXAttribute::position,
                 std::unexpected(AXError::timedOut), false},
        KindCase{"PositionOfSizeType", false, AXAttribute::position,
                 AXValue{AXGeometryValue{kAXSizeType, Point{1, 1}}}, false},
        KindCase{"PositionNotExtractable", false, AXAttribute::position,
                 AXValue{AXGeometryValue{kAXPointType, std::nullopt}}, false},
        KindCase{"SizeOfPointType", false, AXAttribute::size,
                 AXValue{AXGeometryValue{kAXPointType, Point{800, 600}}}, false},
        KindCase{"SizeIsText", false, AXAttribute::size, AXValue{std::string("800x600")}, false},
        KindCase{"SizeAbsurd", false, AXAttribute::size,
                 AXValue{AXGeometryValue{kAXSizeType, Point{kNaN, 600}}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// One non-element entry makes the whole list unreadable rather than just being skipped; a value
// that is not a list does the same.
TEST_F(AccessibilityReaderTest, WindowListWithAnItemOfAnotherKindIsUnreadable) {
  ax.script(SimAccessibility::appElement(editor), AXAttribute::windows,
            AXValue{AXList{AXElement{SimAccessibility::elementOfWindow(front)}, std::nullopt}});
  EXPECT_TRUE(reader.windows(editor, kTop).empty());
  ax.script(SimAccessibility::appElement(editor), AXAttribute::windows, AXValue{true});
  EXPECT_TRUE(reader.windows(editor, kTop).empty());
}

// The request goes through the service once. Because grantOnRequest is set, trust is then granted
// and hasPermission turns true.
TEST_F(AccessibilityReaderTest, PermissionIsAskedThroughTheService) {
  ax.setTrusted(false);
  ax.grantOnRequest(true);
  EXPECT_FALSE(reader.hasPermission());
  EXPECT_TRUE(reader.requestPermission());
  EXPECT_TRUE(reader.hasPermission());
  EXPECT_EQ(ax.trustRequests(), 1);
}

}  // namespace
}  // namespace nimbra
