// The X11 backend's connection driven by Qt's loop, as in the Qt program: a
// private X server, the connection's descriptor watched through QtMainLoop.

#include <gtest/gtest.h>

#include "XFixture.h"
#include "backends/qt/QtLoopSupport.h"
#include "backends/qt/QtMainLoop.h"
#include "backends/x11/X11Connection.h"

namespace nimbra::qt {
namespace {

using namespace std::chrono_literals;
using qt_testing::spinFor;
using qt_testing::spinUntil;

class QtX11ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = x11::testing::XSession::start({.windowManager = false});
    ASSERT_TRUE(s) << s.error();
    session = std::move(*s);
    auto c = x11::X11Connection::open(session->display().c_str());
    ASSERT_TRUE(c) << c.error();
    conn = std::move(*c);
    conn->attach(loop);
  }

  void renameWindow(xcb_window_t w) {
    const char text[] = "x";
    xcb_change_property(conn->raw(), XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        1, text);
    xcb_flush(conn->raw());
  }

  std::unique_ptr<x11::testing::XSession> session;
  QtMainLoop loop;
  std::unique_ptr<x11::X11Connection> conn;
};

TEST_F(QtX11ConnectionTest, TheServersEventsAreDispatchedByQtsLoop) {
  const xcb_window_t w = xcb_generate_id(conn->raw());
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(conn->raw(), XCB_COPY_FROM_PARENT, w, conn->root(), 0, 0, 10, 10, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
  int seen = 0;
  auto sub = conn->onEvent(XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t& e) {
    if (reinterpret_cast<const xcb_property_notify_event_t&>(e).window == w) ++seen;
  });
  renameWindow(w);
  ASSERT_TRUE(spinUntil([&] { return seen == 1; }));
  renameWindow(w);
  ASSERT_TRUE(spinUntil([&] { return seen == 2; }));
}

TEST_F(QtX11ConnectionTest, ALostServerIsReportedOnceAndNoLongerWakesTheLoop) {
  int lost = 0;
  conn->onLost([&] { ++lost; });
  session->killServer();
  ASSERT_TRUE(spinUntil([&] { return lost > 0; }));
  // The broken socket stays readable; the connection's cancel must reach
  // the notifier, or Qt would wake for it on every turn.
  spinFor(5ms);
  qt_testing::DescriptorWakeUps wakeUps;
  spinFor(50ms);
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(wakeUps.count(), 0);
}

}  // namespace
}  // namespace nimbra::qt
