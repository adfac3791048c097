/*
 * Exercises X11Connection against a private X server started without a window manager. It covers
 * atom interning, awaiting replies that may fail or time out, event dispatch through a
 * PollMainLoop, and loss of the server. The fixture starts the session and then opens a connection
 * to its display. Cases that need events call attach(loop) before subscribing, and runUntil drives
 * the loop in 10ms slices until the condition holds or the limit passes. Requests are sent on the
 * raw xcb connection, and their sequence numbers are handed to await or awaitReply.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include "XFixture.h"
#include "backends/linux/PollMainLoop.h"
#include "backends/x11/X11Connection.h"

namespace nimbra::x11 {
namespace {

using namespace std::chrono_literals;
using testing::XSession;

class X11ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = XSession::start({.windowManager = false});
    ASSERT_TRUE(s) << s.error();
    session = std::move(*s);
    auto c = X11Connection::open(session->display().c_str());
    ASSERT_TRUE(c) << c.error();
    conn = std::move(*c);
  }

  // Runs the loop until `done` holds, at most `limit`.
  bool runUntil(const std::function<bool()>& done, Duration limit = 3s) {
    const auto end = loop.now() + limit;
    while (!done() && loop.now() < end) loop.runFor(10ms);
    return done();
  }

  // The window is created with the given event mask and never mapped, so it only produces the
  // events a case asks for; that is why no MAP_NOTIFY is expected later.
  xcb_window_t makeWindow(std::uint32_t eventMask) {
    const xcb_window_t w = xcb_generate_id(conn->raw());
    xcb_create_window(conn->raw(), XCB_COPY_FROM_PARENT, w, conn->root(), 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &eventMask);
    return w;
  }

  // GetInputFocus always has a reply, which makes it a cheap round trip; only its sequence number
  // is returned, for the await calls.
  std::uint64_t inputFocusRequest() { return xcb_get_input_focus(conn->raw()).sequence; }

  std::unique_ptr<XSession> session;
  linux_backend::PollMainLoop loop;
  std::unique_ptr<X11Connection> conn;
};

// No server listens on display :9999, so open must fail, and its message must name the display.
TEST(X11ConnectionOpen, ADisplayWithoutServerIsAReadableError) {
  auto c = X11Connection::open(":9999");
  ASSERT_FALSE(c);
  EXPECT_NE(c.error().find(":9999"), std::string::npos) << c.error();
}

TEST_F(X11ConnectionTest, AtomsAreInternedOnceAndAgreeWithTheServer) {
  conn->internAtoms({"_NET_WM_NAME", "UTF8_STRING", "WM_NAME"});
  const xcb_atom_t name = conn->atom("_NET_WM_NAME");
  EXPECT_NE(name, XCB_ATOM_NONE);
  EXPECT_EQ(conn->atom("_NET_WM_NAME"), name);
  EXPECT_NE(conn->atom("UTF8_STRING"), name);
  // Predefined atoms come back with their fixed numbers.
  EXPECT_EQ(conn->atom("WM_NAME"), XCB_ATOM_WM_NAME);
}

TEST_F(X11ConnectionTest, RepliesErrorsAndTimeOutsComeBackAsValues) {
  auto ok = conn->await<xcb_get_input_focus_reply_t>(inputFocusRequest());
  EXPECT_TRUE(ok);

  // The id is generated but no window is created with it, so the geometry request draws an X
  // error, which comes back as ReplyError::error.
  const xcb_window_t gone = xcb_generate_id(conn->raw());
  auto missing = conn->awaitReply(xcb_get_geometry(conn->raw(), gone).sequence);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), ReplyError::error);

  // A server that stops answering holds a reader only until its deadline.
  ASSERT_EQ(kill(session->serverPid(), SIGSTOP), 0);
  // After the 100ms timeout the server is resumed, and the next await succeeding shows that a
  // timed-out request leaves the connection usable.
  auto late = conn->awaitReply(inputFocusRequest(), 100ms);
  kill(session->serverPid(), SIGCONT);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error(), ReplyError::timedOut);
  EXPECT_TRUE(conn->await<xcb_get_input_focus_reply_t>(inputFocusRequest()));
}

TEST_F(X11ConnectionTest, EventsQueuedWhileAwaitingAReplyAreDispatchedByTheLoop) {
  conn->attach(loop);
  const xcb_window_t w = makeWindow(XCB_EVENT_MASK_PROPERTY_CHANGE);
  int seen = 0;
  int others = 0;
  // The returned handle keeps the subscription alive; resetting it further down stops the
  // callback, so the second property change leaves seen at 1.
  auto sub = conn->onEvent(XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t& e) {
    if (reinterpret_cast<const xcb_property_notify_event_t&>(e).window == w) ++seen;
  });
  auto other = conn->onEvent(XCB_MAP_NOTIFY, [&](const xcb_generic_event_t&) { ++others; });
  // Nothing left from attaching that would drain the queue by chance.
  xcb_flush(conn->raw());
  loop.runFor(50ms);
  const char text[] = "x";
  xcb_change_property(conn->raw(), XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      1, text);
  // Awaiting the reply reads the notification off the socket into XCB's
  // queue, where the descriptor no longer shows it.
  ASSERT_TRUE(conn->await<xcb_get_input_focus_reply_t>(inputFocusRequest()));
  EXPECT_TRUE(runUntil([&] { return seen == 1; }));
  EXPECT_EQ(others, 0);
  // After dispatching the property notify, the connection holds a server timestamp rather than
  // XCB_CURRENT_TIME.
  EXPECT_NE(conn->lastEventTime(), XCB_CURRENT_TIME);

  sub.reset();
  xcb_change_property(conn->raw(), XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      1, text);
  xcb_flush(conn->raw());
  loop.runFor(100ms);
  EXPECT_EQ(seen, 1);
}

// The loss callback must fire exactly once. After it, awaiting a reply fails at once with
// ReplyError::lost, and extra loop time brings no second report.
TEST_F(X11ConnectionTest, ALostServerIsReportedOnceAndReadsFailFast) {
  conn->attach(loop);
  int lost = 0;
  conn->onLost([&] { ++lost; });
  session->killServer();
  EXPECT_TRUE(runUntil([&] { return lost > 0; }));
  auto reply = conn->awaitReply(inputFocusRequest());
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), ReplyError::lost);
  loop.runFor(100ms);
  EXPECT_EQ(lost, 1);
  EXPECT_TRUE(conn->isLost());
}

}  // namespace
}  // namespace nimbra::x11
