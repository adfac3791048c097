// sway's IPC framing, and the request and event sockets against a stand-in
// compositor listening on a socket of its own.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "backends/linux/PollMainLoop.h"
#include "backends/sway/SwayIpc.h"
#include "backends/sway/StandIn.h"

namespace nimbra::sway {
namespace {

using namespace std::chrono_literals;

// Each pass cuts the same three-message stream into 1-byte, 5-byte or whole-stream pieces, so the
// decoder has to keep a partial header or payload across feed calls and hand out a message only
// once it is complete; every pass must yield the same three messages in order.
TEST(SwayIpcFraming, MessagesComeWholeHoweverTheBytesArrive) {
  const std::string stream = encodeMessage(event::window, R"({"change":"focus"})") +
                             encodeMessage(message::getTree, "") +
                             encodeMessage(event::binding, "{}");
  // With a step equal to the stream's size, the inner loop runs once and feeds everything in one
  // call.
  for (std::size_t step : {std::size_t{1}, std::size_t{5}, stream.size()}) {
    SCOPED_TRACE(step);
    MessageDecoder decoder;
    std::vector<Message> got;
    for (std::size_t at = 0; at < stream.size(); at += step) {
      decoder.feed(std::string_view(stream).substr(at, step));
      // next() returns an empty optional while it is waiting for more bytes; an engaged one holds
      // either a message or an error, and here an error fails the test.
      while (auto m = decoder.next()) {
        ASSERT_TRUE(*m);
        got.push_back(**m);
      }
    }
    EXPECT_EQ(got, (std::vector<Message>{{event::window, R"({"change":"focus"})"},
                                         {message::getTree, ""},
                                         {event::binding, "{}"}}));
    // Nothing may stay buffered once the last message has been taken out.
    EXPECT_EQ(decoder.buffered(), 0u);
  }
}

// Two corrupt inputs: a header whose magic is wrong in its last byte, padded with eight zero
// bytes, and a valid header whose length field claims kMaxPayload + 1. Both must produce an error
// at once rather than a wait for more bytes, and a well-formed message fed afterwards must still
// give an error.
TEST(SwayIpcFraming, ABrokenStreamStaysBroken) {
  std::string oversized = encodeMessage(message::getTree, "");
  const std::uint32_t huge = kMaxPayload + 1;
  // The length field sits right after the magic; memcpy writes it in host byte order, over the
  // zero length that encodeMessage wrote.
  std::memcpy(oversized.data() + kMagic.size(), &huge, sizeof huge);
  for (const std::string& bad : {std::string("i3-ipX") + std::string(8, '\0'), oversized}) {
    MessageDecoder decoder;
    decoder.feed(bad);
    auto m = decoder.next();
    ASSERT_TRUE(m);
    EXPECT_FALSE(*m);
    decoder.feed(encodeMessage(message::getTree, "{}"));
    m = decoder.next();
    ASSERT_TRUE(m);
    EXPECT_FALSE(*m);
  }
}

// StandIn sends each payload back under the request's type, except GET_TREE, which always gets the
// fixed root object. requestsSent counts per message type: two GET_TREE requests, one RUN_COMMAND
// request, none for GET_OUTPUTS.
TEST(SwayIpc, EachRequestGetsItsReplyAndIsCounted) {
  StandIn sway({[](int fd, MessageDecoder& in) {
    while (auto m = StandIn::receive(fd, in)) {
      StandIn::send(fd, m->type, m->type == message::getTree ? R"({"type":"root"})" : m->payload);
    }
  }});
  auto ipc = SwayIpc::open(sway.path());
  ASSERT_TRUE(ipc) << ipc.error();
  EXPECT_EQ((*ipc)->request(message::getTree), R"({"type":"root"})");
  EXPECT_EQ((*ipc)->request(message::runCommand, "[con_id=5] focus"), "[con_id=5] focus");
  EXPECT_EQ((*ipc)->request(message::getTree), R"({"type":"root"})");
  EXPECT_EQ((*ipc)->requestsSent(message::getTree), 2u);
  EXPECT_EQ((*ipc)->requestsSent(message::runCommand), 1u);
  EXPECT_EQ((*ipc)->requestsSent(message::getOutputs), 0u);
  EXPECT_FALSE((*ipc)->isLost());
}

// Three ways a request can fail: StandIn reads it and returns, answers under a different type, or
// reads and never answers. The silent case can end only through the 300 ms timeout. After any of
// them the connection counts as lost, and a second request fails as well.
TEST(SwayIpc, AClosedWrongOrSilentAnswerLosesTheConnection) {
  struct Case {
    const char* name;
    StandIn::Serve serve;
  };
  const std::vector<Case> cases = {
      {"closed", [](int fd, MessageDecoder& in) { StandIn::receive(fd, in); }},
      {"another type",
       [](int fd, MessageDecoder& in) {
         StandIn::receive(fd, in);
         StandIn::send(fd, message::getOutputs, "[]");
         StandIn::receive(fd, in);  // until the client hangs up
       }},
      {"silent",
       [](int fd, MessageDecoder& in) {
         StandIn::receive(fd, in);
         // The second receive keeps the connection open without replying until the client hangs up
         // at reset().
         StandIn::receive(fd, in);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StandIn sway({c.serve});
    auto ipc = SwayIpc::open(sway.path());
    ASSERT_TRUE(ipc);
    EXPECT_FALSE((*ipc)->request(message::getTree, "", 300ms));
    EXPECT_TRUE((*ipc)->isLost());
    EXPECT_FALSE((*ipc)->request(message::getTree, "", 300ms));
    ipc->reset();  // hangs up, which ends the stand-in's connection
  }
}

// Both a path with no socket behind it and an empty path make open() return an error rather than a
// connection.
TEST(SwayIpc, NoSocketIsAnError) {
  EXPECT_FALSE(SwayIpc::open("/nonexistent/nimbra/sway.sock"));
  EXPECT_FALSE(SwayIpc::open(""));
}

// The subscription is sent as a JSON array of the event names. After the reply, the two events
// arrive in awkward pieces. Once the serve function has returned, the test expects the end of the
// stream to be reported through the loss callback exactly once.
TEST(SwayEvents, EventsArriveOnTheLoopAndTheLossIsReportedOnce) {
  StandIn sway({[](int fd, MessageDecoder& in) {
    const auto subscribe = StandIn::receive(fd, in);
    ASSERT_TRUE(subscribe);
    EXPECT_EQ(subscribe->type, message::subscribe);
    EXPECT_EQ(subscribe->payload, R"(["window","binding"])");
    // The answer and the first event in one write, the second split.
    const auto first = encodeMessage(message::subscribe, R"({"success": true})") +
                       encodeMessage(event::window, R"({"change":"new"})");
    ::send(fd, first.data(), first.size(), MSG_NOSIGNAL);
    const auto second = encodeMessage(event::binding, R"({"change":"run"})");
    ::send(fd, second.data(), 7, MSG_NOSIGNAL);
    std::this_thread::sleep_for(50ms);
    ::send(fd, second.data() + 7, second.size() - 7, MSG_NOSIGNAL);
  }});
  linux_backend::PollMainLoop loop;
  std::vector<Message> events;
  int losses = 0;
  auto stream = SwayEvents::open(
      sway.path(), {"window", "binding"}, loop, [&](const Message& m) { events.push_back(m); },
      [&] {
        ++losses;
        // Quitting here is what lets run() return once the stream is gone.
        loop.quit();
      });
  ASSERT_TRUE(stream) << stream.error();
  // Generous: the stand-in is done in well under a second.
  auto guard = loop.schedule(10s, [&] { loop.quit(); });
  loop.run();
  EXPECT_EQ(events, (std::vector<Message>{{event::window, R"({"change":"new"})"},
                                          {event::binding, R"({"change":"run"})"}}));
  EXPECT_EQ(losses, 1);
  EXPECT_TRUE((*stream)->isLost());
}

// A subscribe reply with success false makes open() return an error instead of a stream.
TEST(SwayEvents, ARefusedSubscriptionIsAnError) {
  StandIn sway({[](int fd, MessageDecoder& in) {
    StandIn::receive(fd, in);
    StandIn::send(fd, message::subscribe, R"({"success": false})");
  }});
  linux_backend::PollMainLoop loop;
  auto stream = SwayEvents::open(sway.path(), {"nonsense"}, loop, {}, {});
  EXPECT_FALSE(stream);
}

}  // namespace
}  // namespace nimbra::sway
