// Panels on a private X server with openbox (and picom where a case needs a
// compositor): identity in the window list, stacking, clicks, pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "XFixture.h"
#include "backends/linux/PollMainLoop.h"
#include "backends/x11/BoxBlur.h"
#include "backends/x11/X11Connection.h"
#include "backends/x11/X11Panel.h"
#include "backends/x11/X11PanelHost.h"
#include "backends/x11/X11WindowServer.h"

namespace nimbra::x11 {
namespace {

using namespace std::chrono_literals;
using testing::TestWindow;
using testing::XSession;

constexpr Rect kScreen{0, 0, 1280, 800};  // the whole Xvfb screen, screen space

// With NIMBRA_RESOURCES unset, the host is given an empty resource path.
std::string resources() {
  const char* dir = std::getenv("NIMBRA_RESOURCES");
  return dir ? dir : "";
}

// A default BackdropLayers has every layer hidden, so only the tint is shown. The source is live
// unless one is passed.
BackdropLayers tintOnly(RgbColor tint, BackdropSource source = BackdropSource::live) {
  BackdropLayers layers;
  layers.source = source;
  layers.tint = {false, tint};
  return layers;
}

class X11PanelTest : public ::testing::Test {
 protected:
  // The flag chooses whether the session runs a compositor. The connection is attached to the loop
  // before the host is created over it.
  void start(bool compositor) {
    auto s = XSession::start({.compositor = compositor});
    ASSERT_TRUE(s) << s.error();
    session = std::move(*s);
    auto c = X11Connection::open(session->display().c_str());
    ASSERT_TRUE(c) << c.error();
    conn = std::move(*c);
    conn->attach(loop);
    // The screen is the primary monitor: screen space is X flipped.
    host = std::make_unique<X11PanelHost>(*conn, loop, resources(), [](const Rect& r) {
      // Screen space counts y up from the bottom of the 800-row screen. For example, the hole
      // Rect{100, 400, 200, 300} used below has maxY 700, so it becomes X row 800 − 700 = 100, the
      // top of the client window at y 100.
      return Rect{r.x, kScreen.height - r.maxY(), r.width, r.height};
    });
  }
  void SetUp() override { start(false); }

  // As long as the other X11 tests wait: a loaded machine is slow to let a
  // compositor go, and the wait ends as soon as the state holds.
  bool runUntil(const std::function<bool()>& done, Duration limit = 15s) {
    const auto end = loop.now() + limit;
    while (!done() && loop.now() < end) loop.runFor(10ms);
    return done();
  }

  TestWindow client(const std::string& geometry) {
    auto w = session->window({"--title", "client", "--geometry", geometry});
    // Thrown, so that the case fails instead of going on without a window.
    if (!w) throw std::runtime_error(w.error());
    return std::move(*w);
  }

  // Panels that ignore the mouse are put at the floating level and the others at normal. Every
  // panel's mouse-down handler counts into the same mouseDowns field.
  std::unique_ptr<Panel> panel(std::string title = "BRISVAL_NIMBRA_BACKDROP_0_0",
                               bool ignoresMouse = false) {
    PanelSpec spec{kScreen, std::move(title)};
    spec.ignoresMouse = ignoresMouse;
    spec.level = ignoresMouse ? PanelLevel::floating : PanelLevel::normal;
    spec.onMouseDown = [this] { ++mouseDowns; };
    return host->createPanel(spec);
  }

  // At most 64 32-bit units (256 bytes) of any type are read, as raw bytes. A failed read and an
  // absent property both give an empty string, which the blur and opacity checks use to mean the
  // property was removed.
  std::string property(xcb_window_t w, const char* name) {
    const auto cookie = xcb_get_property(conn->raw(), 0, w, conn->atom(name), XCB_ATOM_ANY, 0, 64);
    auto reply = conn->await<xcb_get_property_reply_t>(cookie.sequence);
    if (!reply) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply->get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply->get())));
  }

  // The root's children, bottom to top.
  std::vector<xcb_window_t> stack() {
    auto reply =
        conn->await<xcb_query_tree_reply_t>(xcb_query_tree(conn->raw(), conn->root()).sequence);
    if (!reply) return {};
    const xcb_window_t* c = xcb_query_tree_children(reply->get());
    return {c, c + xcb_query_tree_children_length(reply->get())};
  }

  // Climbs parents until the one whose parent is the root, the top-level frame the window manager
  // put the client in. It returns w itself when the client was not reparented or a query fails.
  xcb_window_t frameOf(xcb_window_t w) {
    for (;;) {
      auto r = conn->await<xcb_query_tree_reply_t>(xcb_query_tree(conn->raw(), w).sequence);
      if (!r || (*r)->parent == conn->root()) return w;
      w = (*r)->parent;
    }
  }

  // What the screen shows, as an opaque picture.
  ArgbImage screenshot() {
    // The copy takes four bytes per pixel for all 1280 × 800 pixels. The top byte from the root is
    // forced to 0xFF, and a failed request returns an all-zero image.
    const auto cookie =
        xcb_get_image(conn->raw(), XCB_IMAGE_FORMAT_Z_PIXMAP, conn->root(), 0, 0, 1280, 800, ~0u);
    auto reply = conn->await<xcb_get_image_reply_t>(cookie.sequence);
    ArgbImage image(1280, 800);
    if (!reply) return image;
    std::memcpy(image.pixels.data(), xcb_get_image_data(reply->get()), image.pixels.size() * 4);
    for (auto& p : image.pixels) p |= 0xFF000000u;
    return image;
  }

  // In X button numbering, 1 is left, 3 is right and 4 is the wheel scrolling up. The result is
  // true when xdotool exits with 0.
  bool click(int x, int y, int button) {
    return session->run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click",
                         std::to_string(button)}) == 0;
  }

  linux_backend::PollMainLoop loop;
  std::unique_ptr<XSession> session;
  std::unique_ptr<X11Connection> conn;
  std::unique_ptr<X11PanelHost> host;
  int mouseDowns = 0;
};

int channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// WM_CLASS holds two NUL-terminated strings, 14 + 1 + 13 + 1 = 29 bytes. _NET_WM_PID and the
// window type are each one 32-bit value. Being override-redirect, the panel is not framed by
// openbox and sits last in the root's stack, which is the top.
TEST_F(X11PanelTest, PanelCarriesTitlePidClassAndTypeForTheWindowList) {
  auto p = panel();
  const auto w = static_cast<xcb_window_t>(p->windowNumber());
  ASSERT_NE(w, 0u);
  p->orderFront();
  EXPECT_TRUE(p->isVisible());
  EXPECT_EQ(p->frame(), kScreen);
  EXPECT_EQ(property(w, "_NET_WM_NAME"), "BRISVAL_NIMBRA_BACKDROP_0_0");
  EXPECT_EQ(property(w, "WM_NAME"), "BRISVAL_NIMBRA_BACKDROP_0_0");
  EXPECT_EQ(property(w, "WM_CLASS"), std::string("brisval-nimbra\0BrisvalNimbra\0", 29));
  std::uint32_t pid = 0;
  const auto pidBytes = property(w, "_NET_WM_PID");
  ASSERT_EQ(pidBytes.size(), 4u);
  std::memcpy(&pid, pidBytes.data(), 4);
  EXPECT_EQ(pid, static_cast<std::uint32_t>(getpid()));
  xcb_atom_t type = 0;
  const auto typeBytes = property(w, "_NET_WM_WINDOW_TYPE");
  ASSERT_EQ(typeBytes.size(), 4u);
  std::memcpy(&type, typeBytes.data(), 4);
  EXPECT_EQ(type, conn->atom("_NET_WM_WINDOW_TYPE_NORMAL"));
  // Unmanaged, ARGB, in the root's stack like any top-level window.
  auto attrs = conn->await<xcb_get_window_attributes_reply_t>(
      xcb_get_window_attributes(conn->raw(), w).sequence);
  ASSERT_TRUE(attrs);
  EXPECT_TRUE((*attrs)->override_redirect);
  EXPECT_EQ((*attrs)->map_state, XCB_MAP_STATE_VIEWABLE);
  EXPECT_EQ(stack().back(), w);
  p->orderOut();
  EXPECT_FALSE(p->isVisible());
  p->close();
  // After close the panel reports window number 0.
  EXPECT_EQ(p->windowNumber(), 0);
}

// The list is front to back: the stationary panel's entry comes right after its anchor's, with
// this process's pid, layer 0 and the full screen width. The floating panel has layer 3 and comes
// first.
TEST_F(X11PanelTest, WindowListShowsStationaryPanelsAsOurLayerZeroWindowsRightBehindTheAnchor) {
  X11WindowServer windows(*conn);
  TestWindow anchor = client("300x200+100+100");
  auto stationary = panel();
  auto floating = panel("", true);
  ASSERT_TRUE(stationary->orderBelow(anchor.window));
  floating->orderFront();
  const auto list = windows.onScreenWindows();
  const auto at = [&](WindowNumber n) {
    return std::find_if(list.begin(), list.end(),
                        [&](const RawWindowRecord& r) { return r.number == RawValue(double(n)); });
  };
  const auto anchorEntry = at(anchor.window);
  const auto panelEntry = at(stationary->windowNumber());
  ASSERT_NE(anchorEntry, list.end());
  ASSERT_NE(panelEntry, list.end());
  EXPECT_EQ(panelEntry, anchorEntry + 1);
  EXPECT_EQ(panelEntry->ownerPID, RawValue(double(getpid())));
  EXPECT_EQ(panelEntry->layer, RawValue(0.0));
  EXPECT_EQ(panelEntry->name, RawValue(std::string("BRISVAL_NIMBRA_BACKDROP_0_0")));
  ASSERT_TRUE(panelEntry->bounds);
  EXPECT_EQ(panelEntry->bounds->width, RawValue(1280.0));
  // The compatibility panel floats above ordinary windows.
  const auto floatingEntry = at(floating->windowNumber());
  ASSERT_NE(floatingEntry, list.end());
  EXPECT_EQ(floatingEntry->layer, RawValue(3.0));
  EXPECT_EQ(floatingEntry, list.begin());
}

// In the bottom-to-top stack, each orderBelow puts its panel right under the anchor's frame and
// beneath panels ordered there earlier. So first ends at frame − 1 and second at frame − 2, with
// the other client's frame lower still. A later orderBelow on another anchor moves the panel
// directly under that anchor's frame.
TEST_F(X11PanelTest, OrderBelowPutsThePanelsDirectlyBelowTheAnchorsFrameInListOrder) {
  TestWindow back = client("300x200+600+300");
  TestWindow front = client("300x200+100+100");
  auto first = panel();
  auto second = panel("BRISVAL_NIMBRA_BACKDROP_second");
  ASSERT_TRUE(first->orderBelow(front.window));
  ASSERT_TRUE(second->orderBelow(front.window));
  const auto order = stack();
  const auto at = [&](xcb_window_t w) {
    return std::find(order.begin(), order.end(), w) - order.begin();
  };
  const auto frame = at(frameOf(front.window));
  EXPECT_NE(frameOf(front.window), front.window) << "openbox frames its clients";
  EXPECT_EQ(at(static_cast<xcb_window_t>(first->windowNumber())), frame - 1);
  EXPECT_EQ(at(static_cast<xcb_window_t>(second->windowNumber())), frame - 2);
  EXPECT_LT(at(frameOf(back.window)), frame - 2);
  EXPECT_TRUE(first->isVisible());

  // Ordering below the other window moves the panels there.
  ASSERT_TRUE(first->orderBelow(back.window));
  const auto again = stack();
  const auto backFrame =
      std::find(again.begin(), again.end(), frameOf(back.window)) - again.begin();
  EXPECT_EQ(again[backFrame - 1], first->windowNumber());
}

// Neither 0x3fffff1 nor 0 is an existing window, and a refused order leaves the panel hidden. The
// wait polls until the server no longer knows the stopped client's window, and only then is the
// gone id tried.
TEST_F(X11PanelTest, OrderingBelowAWindowThatIsGoneIsRefused) {
  auto p = panel();
  EXPECT_FALSE(p->orderBelow(0x3fffff1));
  EXPECT_FALSE(p->orderBelow(0));
  EXPECT_FALSE(p->isVisible());
  TestWindow w = client("200x200+50+50");
  const xcb_window_t gone = w.window;
  w.process->stop();
  ASSERT_TRUE(testing::waitUntil([&] {
    return !conn->await<xcb_get_window_attributes_reply_t>(
        xcb_get_window_attributes(conn->raw(), gone).sequence);
  }));
  EXPECT_FALSE(p->orderBelow(gone));
  EXPECT_FALSE(p->isVisible());
}

// Left and right clicks count as mouse downs but the wheel does not: mouseDowns stays 2. The
// client under the panel prints a "click" line for each click it gets, and none arriving within
// 200ms shows the panel swallowed all three.
TEST_F(X11PanelTest, StationaryPanelTakesLeftAndRightClicksAndSwallowsTheWheel) {
  TestWindow below = client("400x300+100+100");
  auto p = panel();
  p->orderFront();
  ASSERT_TRUE(runUntil([&] { return p->isVisible(); }));
  ASSERT_TRUE(click(200, 200, 1));
  ASSERT_TRUE(runUntil([&] { return mouseDowns == 1; }));
  ASSERT_TRUE(click(200, 200, 4));
  ASSERT_TRUE(click(200, 200, 3));
  ASSERT_TRUE(runUntil([&] { return mouseDowns == 2; }));
  loop.runFor(50ms);
  EXPECT_EQ(mouseDowns, 2);
  // Nothing reached the window underneath.
  EXPECT_FALSE(below.process->waitLine("click", 200ms));
}

// The hole covers x 100..300 of the window, so (200, 250) lands in the hole and (400, 250) on the
// panel. The middle click that follows must be the window's next line, which proves the covered
// right click never reached it. The panel that ignores the mouse then lets the same covered right
// click through, and mouseDowns stays 1.
TEST_F(X11PanelTest, HolesPassClicksThroughAndACoveredClickablePanelTakesTheRest) {
  TestWindow below = client("400x300+100+100");  // x 100..500, y 100..400 from the top
  // A hole over the left half of the window: in screen space y counts up
  // from the bottom (800 - 400 = 400).
  const Cutout cutout{Rect{0, 0, 1280, 800}, {Rect{100, 400, 200, 300}}, 8};

  auto clickable = panel();
  clickable->setCutout(cutout);
  clickable->orderFront();
  ASSERT_TRUE(click(200, 250, 1));  // in the hole
  auto line = below.process->waitLine("click");
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, "click 1");
  ASSERT_TRUE(click(400, 250, 3));  // covered
  ASSERT_TRUE(runUntil([&] { return mouseDowns == 1; }));
  ASSERT_TRUE(click(200, 250, 2));
  line = below.process->waitLine("click");
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, "click 2") << "the covered click must not reach the window";
  clickable->close();

  // A compatibility panel lets every click through, holes or not.
  auto passive = panel("", true);
  passive->setCutout(cutout);
  passive->orderFront();
  ASSERT_TRUE(click(400, 250, 3));
  line = below.process->waitLine("click");
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, "click 3");
  loop.runFor(30ms);
  EXPECT_EQ(mouseDowns, 1);
}

TEST_F(X11PanelTest, WithoutACompositorThePanelIsTheBlurredPictureOfWhatItCovers) {
  // Without a compositor nothing is translucent and no blur is offered.
  EXPECT_EQ(host->capabilities(), (PanelCapabilities{false, BlurSupport::none}));
  TestWindow white = client("400x300+100+100");
  loop.runFor(100ms);
  const ArgbImage before = screenshot();
  auto p = panel();
  // The snapshot source with every layer hidden makes the panel show only the blurred picture of
  // what it covers. That picture is compared per colour channel, within 3, to blurring a
  // screenshot taken before the panel existed.
  BackdropLayers layers;  // glass, mist, tint and grain hidden
  layers.source = BackdropSource::snapshot;
  p->applyStyle(layers);
  p->orderFront();
  loop.runFor(100ms);
  const ArgbImage after = screenshot();
  const ArgbImage expected = blurred(before, 34);  // the dense glass's radius
  ASSERT_NE(before.at(300, 250), before.at(50, 50)) << "the window stands out from the desktop";
  for (auto [x, y] : {std::pair{300, 250}, {100, 100}, {50, 50}, {500, 250}, {1000, 700}}) {
    for (int shift : {0, 8, 16}) {
      EXPECT_NEAR(channel(after.at(x, y), shift), channel(expected.at(x, y), shift), 3)
          << x << "," << y;
    }
  }
  // The window's edge is soft now: the picture is blurred, not copied.
  EXPECT_NE(after.at(100, 250), before.at(100, 250));

  // A lighter material blurs the same picture less, while the panel stays.
  layers.glass.material = GlassMaterial::underWindowBackground;
  p->applyStyle(layers);
  EXPECT_TRUE(p->isVisible());
  loop.runFor(50ms);
  const ArgbImage lighter = screenshot();
  const ArgbImage expectedLighter = blurred(before, 18);
  for (auto [x, y] : {std::pair{100, 250}, {130, 250}, {300, 100}}) {
    EXPECT_NEAR(channel(lighter.at(x, y), 8), channel(expectedLighter.at(x, y), 8), 3)
        << x << "," << y;
  }
  // Near the window's left edge at x 130 the two radii give visibly different values, more than 5
  // apart in green, which shows the material change took effect.
  EXPECT_GT(std::abs(channel(lighter.at(130, 250), 8) - channel(after.at(130, 250), 8)), 5);
}

class X11CompositedPanelTest : public X11PanelTest {
 protected:
  void SetUp() override { start(true); }
};

TEST_F(X11CompositedPanelTest, WithACompositorTheWindowBehindShowsThroughTheTint) {
  // With a compositor the panel is translucent, and blur is only unconfirmed.
  EXPECT_EQ(host->capabilities(), (PanelCapabilities{true, BlurSupport::unconfirmed, true, true}));
  TestWindow white = client("400x300+100+100");
  auto p = panel();
  p->applyStyle(tintOnly(RgbColor{1, 0, 0, 0.5}));
  p->orderFront();
  // White under half-strength red is pink, once the compositor has drawn
  // both windows.
  const auto near = [](std::uint32_t p, int r, int g, int b) {
    return std::abs(channel(p, 16) - r) <= 3 && std::abs(channel(p, 8) - g) <= 3 &&
           std::abs(channel(p, 0) - b) <= 3;
  };
  std::uint32_t pixel = 0;
  EXPECT_TRUE(runUntil([&] {
    pixel = screenshot().at(300, 250);
    // White under red at alpha 0.5 gives red 255 and green and blue 255 × 0.5 ≈ 128.
    return near(pixel, 255, 128, 128);
  })) << std::hex
      << pixel;
  // The glass asks the compositor for blur while it is shown.
  BackdropLayers glass = tintOnly(RgbColor{1, 0, 0, 0.5});
  glass.glass = {false, 1.0, GlassMaterial::hudWindow, std::nullopt};
  p->applyStyle(glass);
  const auto w = static_cast<xcb_window_t>(p->windowNumber());
  // While glass is shown the panel carries _NIMBRA_BLUR as the 32-bit value 1. Reapplying a style
  // without glass removes it, so the read comes back empty.
  EXPECT_EQ(property(w, "_NIMBRA_BLUR"), std::string("\1\0\0\0", 4));
  p->applyStyle(tintOnly(RgbColor{1, 0, 0, 0.5}));
  EXPECT_EQ(property(w, "_NIMBRA_BLUR"), "");
}

// A fade sets the panel's opacity frame by frame; the compositor draws the
// whole panel at that opacity, and full opacity removes the property again.
TEST_F(X11CompositedPanelTest, OpacityIsDrawnByTheCompositor) {
  TestWindow white = client("400x300+100+100");
  auto p = panel();
  p->applyStyle(tintOnly(RgbColor{1, 0, 0, 1.0}));
  p->setOpacity(0.5);
  p->orderFront();
  const auto w = static_cast<xcb_window_t>(p->windowNumber());
  const auto opacityBytes = property(w, "_NET_WM_WINDOW_OPACITY");
  ASSERT_EQ(opacityBytes.size(), 4u);
  std::uint32_t opacity = 0;
  std::memcpy(&opacity, opacityBytes.data(), 4);
  // 0.5 of the full 32-bit range is 0x7FFFFFFF.8, so 0x80000000 is allowed a difference of 1.
  EXPECT_NEAR(opacity, 0x80000000u, 1u);
  const auto near = [](std::uint32_t px, int r, int g, int b) {
    return std::abs(channel(px, 16) - r) <= 4 && std::abs(channel(px, 8) - g) <= 4 &&
           std::abs(channel(px, 0) - b) <= 4;
  };
  std::uint32_t pixel = 0;
  EXPECT_TRUE(runUntil([&] {
    pixel = screenshot().at(300, 250);
    // Opaque red at half opacity over white gives 255, 128, 128. Opacity 0 must show the white
    // client, and opacity 1 removes the property and shows pure red.
    return near(pixel, 255, 128, 128);
  })) << "opaque red at half opacity over white: " << std::hex << pixel;
  p->setOpacity(0.0);
  EXPECT_TRUE(runUntil([&] {
    pixel = screenshot().at(300, 250);
    return near(pixel, 255, 255, 255);
  })) << "clear: " << std::hex << pixel;
  p->setOpacity(1.0);
  EXPECT_EQ(property(w, "_NET_WM_WINDOW_OPACITY"), "");
  EXPECT_TRUE(runUntil([&] {
    pixel = screenshot().at(300, 250);
    return near(pixel, 255, 0, 0);
  })) << std::hex << pixel;
}

TEST_F(X11CompositedPanelTest, AShownPanelTurnsIntoItsSnapshotWhenTheCompositorStops) {
  TestWindow white = client("400x300+100+100");
  auto p = panel();
  p->applyStyle(tintOnly(RgbColor{1, 0, 0, 0.5}));
  p->orderFront();
  const auto pink = [&] {
    const std::uint32_t px = screenshot().at(300, 250);
    return std::abs(channel(px, 16) - 255) <= 3 && std::abs(channel(px, 8) - 128) <= 3;
  };
  ASSERT_TRUE(runUntil(pink));
  session->stopCompositor();
  // Stopping the compositor turns translucency off in the host's capabilities.
  ASSERT_TRUE(runUntil([&] { return !host->capabilities().translucent; }));
  // Without a compositor the window's raw pixels would show dark red; the
  // panel steps aside, takes its picture and shows the white window again
  // under the tint.
  EXPECT_TRUE(p->isVisible());
  ASSERT_TRUE(runUntil([&] { return p->isVisible() && pink(); }));
  // The panel must still show pink after twice the resnapshot delay, not just right after the
  // switch.
  loop.runFor(2 * X11Panel::kResnapDelay);
  EXPECT_TRUE(pink());
}

TEST_F(X11PanelTest, CapabilitiesFollowTheCompositorStartingAndStopping) {
  int changes = 0;
  host->onCapabilitiesChanged([&] { ++changes; });
  ASSERT_FALSE(host->capabilities().translucent);
  // A compositor starting may be seen in more than one step (the selection
  // first, its owner's name later): the state it settles in is what counts,
  // and each step is announced.
  const PanelCapabilities composited{true, BlurSupport::unconfirmed, true, true};
  ASSERT_TRUE(session->startCompositor());
  // Each step of the change increments changes, so at least one is seen on start and more follow
  // the stop.
  ASSERT_TRUE(runUntil([&] { return host->capabilities() == composited; })) << changes;
  EXPECT_GE(changes, 1);
  const int whileComposited = changes;
  session->stopCompositor();
  const PanelCapabilities plain{false, BlurSupport::none};
  ASSERT_TRUE(runUntil([&] { return host->capabilities() == plain; }));
  EXPECT_GT(changes, whileComposited);
}

TEST_F(X11PanelTest, ACompositorThatIsKwinConfirmsTheBlur) {
  int changes = 0;
  host->onCapabilitiesChanged([&] { ++changes; });
  // A stand-in owner of the compositor selection, named like KWin's.
  xcb_connection_t* c = conn->raw();
  const xcb_window_t owner = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, conn->root(), 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  const std::string kwin("kwin_x11\0kwin_x11\0", 18);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, owner, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(kwin.size()), kwin.data());
  // _NET_WM_CM_S0 is the compositing manager selection for screen 0. Taking it with a KWin-named
  // owner must bring exactly one change, to confirmed blur.
  xcb_set_selection_owner(c, owner, conn->atom("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
  xcb_flush(c);
  ASSERT_TRUE(runUntil([&] { return changes == 1; }));
  EXPECT_EQ(host->capabilities(), (PanelCapabilities{true, BlurSupport::confirmed, true, true}));
  // Destroying the owner releases the selection, which brings the second change, back to no
  // translucency and no blur.
  xcb_destroy_window(c, owner);
  xcb_flush(c);
  ASSERT_TRUE(runUntil([&] { return changes == 2; }));
  EXPECT_EQ(host->capabilities(), (PanelCapabilities{false, BlurSupport::none}));
}

}  // namespace
}  // namespace nimbra::x11
