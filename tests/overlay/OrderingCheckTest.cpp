/*
 * Table-driven tests for checkOrdering, which reads a front-to-back window list and turns it into
 * a backdrop status, given the anchor window's number, our own process and the panels we expect
 * (number and screen frame). The rows show the rules. A missing anchor gives noWindow. A window
 * counts as a panel only if it belongs to our process at layer 0 and matches by title prefix, by
 * number or by size. Panels that are not all found, or an extra panel-like window, give
 * unverified. A panel in front of the anchor, or a foreign layer-0 window in the gap, gives
 * orderingUnavailable. A second test covers panelsInFront for panels floating at a higher layer.
 */
#include <gtest/gtest.h>

#include "overlay/OrderingCheck.h"

namespace nimbra {
namespace {

// kOwn is the process treated as ours, kEditor owns the anchor kAnchor, and kBrowser stands for an
// unrelated application.
constexpr ProcessID kOwn = 100;
constexpr ProcessID kEditor = 1000;
constexpr ProcessID kBrowser = 1001;
constexpr WindowNumber kAnchor = 42;

// The expected panels; their frame sizes, 1920 x 1080 and 1280 x 1024, are what the size mark is
// compared against, and width and height must both match the same entry.
const std::vector<PanelIdentity> kPanels = {{7, Rect{0, 0, 1920, 1080}},
                                            {8, Rect{1920, 0, 1280, 1024}}};

// Defaults give an ordinary 800 x 600 window at layer 0 with no title, so a bare window(n, pid)
// carries none of the panel marks except possibly its number.
NimbraWindowInfo window(WindowNumber n, ProcessID pid, double w = 800, double h = 600,
                        std::int64_t layer = 0, std::string name = "") {
  return NimbraWindowInfo{n, pid, std::move(name), layer, w, h};
}
NimbraWindowInfo anchor() { return window(kAnchor, kEditor); }
NimbraWindowInfo panel(WindowNumber n, double w, double h, std::string name = "") {
  return window(n, kOwn, w, h, 0, std::move(name));
}
// Both carry all three marks at once: number, exact frame size and the titled name. A single mark
// is exercised by the panel(...) rows below.
NimbraWindowInfo panelA() { return panel(7, 1920, 1080, "BRISVAL_NIMBRA_BACKDROP_0_0"); }
NimbraWindowInfo panelB() { return panel(8, 1280, 1024, "BRISVAL_NIMBRA_BACKDROP_1920_0"); }

struct Row {
  const char* name;
  std::vector<NimbraWindowInfo> list;
  NimbraBackdropStatus expected;
};

// Lets gtest print a failing row by its name rather than as raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class OrderingCheckTest : public ::testing::TestWithParam<Row> {};

TEST_P(OrderingCheckTest, ReadsTheOutcomeFromTheWindowList) {
  EXPECT_EQ(checkOrdering(GetParam().list, kAnchor, kOwn, kPanels), GetParam().expected);
}

using S = NimbraBackdropStatus;

// Row names become test names, so each must be unique and identifier-safe. Size tolerance is
// strictly under three points: 1917.1 and 1082.9 are 2.9 off and 1021.5 is 2.5 off, all accepted,
// while 1283 is exactly 3 off and rejected. In the gap between anchor and panels, windows of the
// anchor's own app, our small windows and foreign windows at another layer are tolerated, as is a
// foreign window between the panels. Only the first anchor entry is used.
INSTANTIATE_TEST_SUITE_P(
    Table, OrderingCheckTest,
    ::testing::Values(
        Row{"AnchorGone", {window(5, kBrowser), panelA(), panelB()}, S::noWindow},
        Row{"EmptyList", {}, S::noWindow},
        Row{"PanelsRightBehindTheAnchor",
            {window(5, kBrowser), anchor(), panelA(), panelB(), window(6, kBrowser)},
            S::active},
        // Each of the three marks is enough on its own.
        Row{"RecognisedByTitleAlone",
            {anchor(), panel(70, 10, 10, "BRISVAL_NIMBRA_BACKDROP_0_0"),
             panel(80, 10, 10, "BRISVAL_NIMBRA_BACKDROP_x")},
            S::active},
        Row{"RecognisedByNumberAlone", {anchor(), panel(7, 10, 10), panel(8, 10, 10)}, S::active},
        Row{"RecognisedBySizeWithinThreePoints",
            {anchor(), panel(70, 1917.1, 1082.9), panel(80, 1280, 1021.5)},
            S::active},
        // Width and height must both fit the same panel.
        Row{"WidthOfOnePanelHeightOfAnotherIsNotAPanel",
            {anchor(), panelA(), panel(80, 1920, 1024)},
            S::unverified},
        Row{"SizeThreePointsOffIsNotAPanel",
            {anchor(), panelA(), panel(80, 1283, 1024)},
            S::unverified},
        Row{"OwnWindowAboveLayerZeroIsNotAPanel",
            {anchor(), panelA(), window(8, kOwn, 1280, 1024, 3, "BRISVAL_NIMBRA_BACKDROP_1")},
            S::unverified},
        Row{"AnotherProcessWithOurTitleIsNotAPanel",
            {anchor(), panelA(), window(8, kBrowser, 1280, 1024, 0, "BRISVAL_NIMBRA_BACKDROP_1")},
            S::unverified},
        Row{"OnePanelMissing", {anchor(), panelA()}, S::unverified},
        Row{"PanelsMissingFromTheList", {anchor(), window(5, kBrowser)}, S::unverified},
        Row{"AnExtraScreenSizedWindowOfOursCountsToo",
            {anchor(), panelA(), panelB(), panel(99, 1920, 1080)},
            S::unverified},
        Row{"PanelInFrontOfTheAnchor", {panelA(), anchor(), panelB()}, S::orderingUnavailable},
        Row{"PanelsInFrontOfEverything", {panelA(), panelB(), anchor()}, S::orderingUnavailable},
        Row{"ForeignWindowInTheGap",
            {anchor(), window(5, kBrowser), panelA(), panelB()},
            S::orderingUnavailable},
        Row{"AnchorsOwnAppInTheGap", {anchor(), window(5, kEditor), panelA(), panelB()}, S::active},
        Row{"OurOwnSmallWindowInTheGap",
            {anchor(), window(5, kOwn, 400, 300), panelA(), panelB()},
            S::active},
        Row{"ForeignWindowAtAnotherLayerInTheGap",
            {anchor(), window(5, kBrowser, 800, 600, 25), panelA(), panelB()},
            S::active},
        Row{"ForeignWindowBetweenThePanels",
            {anchor(), panelA(), window(5, kBrowser), panelB()},
            S::active},
        Row{"FirstAnchorEntryCounts", {anchor(), panelA(), panelB(), anchor()}, S::active}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Unlike checkOrdering, no anchor is involved. A panel counts as covered only by a layer-0 window
// of another process listed before it. Our own windows and a 20-layer dock above them do not cover
// it, and a panel missing from the list gives false.
TEST(PanelsInFront, FloatingPanelsAreCoveredOnlyByAnotherAppsOrdinaryWindow) {
  const std::vector<WindowNumber> panels = {7, 8};
  // Floating panels sit at layer 3 with the full 1920 x 1080 size.
  const auto floating = [](WindowNumber n) { return window(n, kOwn, 1920, 1080, 3); };
  struct Case {
    const char* name;
    std::vector<NimbraWindowInfo> list;
    bool inFront;
  };
  const Case cases[] = {
      {"AboveEverything", {floating(7), floating(8), anchor(), window(5, kBrowser)}, true},
      {"BelowAnotherAppsWindow", {window(5, kBrowser), floating(7), floating(8), anchor()}, false},
      {"OneOfThemCovered", {floating(7), anchor(), floating(8)}, false},
      {"BelowOurOwnWindow", {window(3, kOwn), floating(7), floating(8)}, true},
      {"BelowADock", {window(4, kBrowser, 1920, 40, 20), floating(7), floating(8)}, true},
      {"OneMissingFromTheList", {floating(7), anchor()}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(panelsInFront(c.list, kOwn, panels), c.inFront);
  }
}

}  // namespace
}  // namespace nimbra
