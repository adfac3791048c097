#pragma once

// A gtest fixture over a private X session: the session, the program's own
// connection attached to a poll loop, and helpers to wait for conditions
// with a bounded deadline.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "XFixture.h"
#include "backends/linux/PollMainLoop.h"
#include "backends/x11/X11Connection.h"

namespace nimbra::x11 {

class X11TestBase : public ::testing::Test {
 protected:
  // Starts the session and the connection; call from SetUp().
  void startSession(testing::SessionOptions options = {}) {
    auto s = testing::XSession::start(std::move(options));
    ASSERT_TRUE(s) << s.error();
    session = std::move(*s);
    auto c = X11Connection::open(session->display().c_str());
    ASSERT_TRUE(c) << c.error();
    conn = std::move(*c);
    conn->attach(loop);
  }

  // Turns the loop until `done` holds, for at most `limit`.
  bool runUntil(const std::function<bool()>& done, Duration limit = std::chrono::seconds(15)) {
    // The first moment it holds counts: asking once more could catch a
    // state that moved on.
    const auto end = loop.now() + limit;
    bool held = done();
    while (!held && loop.now() < end) {
      loop.runFor(std::chrono::milliseconds(10));
      held = done();
    }
    return held;
  }

  testing::TestWindow window(std::vector<std::string> args) {
    auto w = session->window(std::move(args));
    if (!w) ADD_FAILURE() << w.error();
    return w ? std::move(*w) : testing::TestWindow{};
  }

  int tool(std::vector<std::string> argv) { return session->run(std::move(argv)); }

  std::unique_ptr<testing::XSession> session;
  linux_backend::PollMainLoop loop;
  std::unique_ptr<X11Connection> conn;
};

}  // namespace nimbra::x11
