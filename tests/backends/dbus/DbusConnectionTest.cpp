/*
 * Tests the D-Bus Connection against a private dbus-daemon. Two connections, a server and a
 * client, share one PollMainLoop on the test thread, and the server exports an object with Echo,
 * Later and Who. Because both sides run in the same thread, a reply arrives only while the loop
 * turns. So calls are made with a callback, and runUntil turns the loop until the callback has
 * fired or the limit passes. The tests cover error names, answers kept for later, dropped handles,
 * timeouts, caller credentials, signal matching, name-owner watching and losing the bus.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "backends/dbus/DbusConnection.h"
#include "backends/dbus/DbusObject.h"
#include "backends/dbus/PrivateBus.h"
#include "backends/linux/PollMainLoop.h"

namespace nimbra::dbus {
namespace {

using testing_support::PrivateBus;
using testing_support::runUntil;

constexpr const char* kName = "com.example.Echo";
constexpr const char* kPath = "/com/example/Echo";
constexpr const char* kInterface = "com.example.Echo";

// Addresses a member of the exported object at its well-known name, path and interface.
Target echo(const std::string& member) { return Target{kName, kPath, kInterface, member}; }

class DbusConnectionTest : public ::testing::Test {
 protected:
  // Two separate connections make each call pass through the daemon, so the caller has a unique
  // name different from the server's.
  void SetUp() override {
    ASSERT_TRUE(bus_.running()) << "dbus-daemon did not start";
    server_ = open();
    client_ = open();
    ASSERT_TRUE(server_ && client_);
  }

  std::unique_ptr<Connection> open() {
    // On failure this records a non-fatal expectation and returns nullptr, so the ASSERT in SetUp
    // stops the test.
    auto c = Connection::openAddress(loop_, bus_.address());
    EXPECT_TRUE(c.has_value()) << (c ? "" : c.error().describe());
    return c ? std::move(*c) : nullptr;
  }

  // The server's object: Echo answers at once with its argument and the
  // caller's unique name; Later keeps the call for the test to answer.
  void exportEcho() {
    std::vector<Method> methods;
    // The Echo method is declared with signature "s". The refusal test expects a call without the
    // string to come back as InvalidArgs.
    methods.push_back({"Echo", "s", [](MethodCall call) {
                         auto [text] = *call.read<std::string>();
                         (void)call.reply(text, std::string(call.sender()));
                       }});
    // Later moves the call into kept_ and sends nothing, so the caller waits until a test replies
    // through kept_.
    methods.push_back({"Later", "", [this](MethodCall call) { kept_.emplace(std::move(call)); }});
    methods.push_back({"Who", "", [this](MethodCall call) {
                         // The daemon is asked for the credentials of the caller's unique name.
                         // The uid and pid are sent back as two uint32 values.
                         auto peer = server_->credentialsOf(std::string(call.sender()));
                         ASSERT_TRUE(peer.has_value()) << peer.error().describe();
                         (void)call.reply(static_cast<std::uint32_t>(peer->uid),
                                          static_cast<std::uint32_t>(peer->pid));
                       }});
    auto exported = exportObject(*server_, kPath, kInterface, std::move(methods));
    ASSERT_TRUE(exported.has_value());
    object_ = std::move(*exported);
    // The name is requested only after the object is exported, so any call reaching the name finds
    // the methods.
    ASSERT_TRUE(server_->requestName(kName).has_value());
  }

  // A call answered by the server of this same process: the loop must turn
  // for it, so the test never waits inside the call.
  template <class... A>
  std::expected<Message, Error> ask(const Target& target, const A&... args) {
    std::optional<std::expected<Message, Error>> reply;
    auto pending = client_->call(target, [&](auto r) { reply = std::move(r); }, Duration{0}, args...);
    EXPECT_TRUE(pending.has_value());
    // If the call could not be sent, or no reply came within runUntil's default three seconds, a
    // "test"/"no reply" error is returned. The caller's assertion then fails instead of hanging.
    if (!pending || !runUntil(loop_, [&] { return reply.has_value(); })) {
      return std::unexpected(Error{"test", "no reply"});
    }
    return std::move(*reply);
  }

  PrivateBus bus_;
  linux_backend::PollMainLoop loop_;
  std::unique_ptr<Connection> server_;
  std::unique_ptr<Connection> client_;
  // object_ keeps the export alive for the test. kept_ holds the last call to Later.
  Slot object_;
  std::optional<MethodCall> kept_;
};

TEST_F(DbusConnectionTest, AsynchronousCallGetsTheAnswerAndTheCallerIsNamed) {
  exportEcho();
  std::optional<std::expected<Message, Error>> reply;
  auto pending = client_->call(echo("Echo"), [&](auto r) { reply = std::move(r); }, Duration{0},
                               std::string("hello"));
  ASSERT_TRUE(pending.has_value());
  ASSERT_TRUE(runUntil(loop_, [&] { return reply.has_value(); }));
  ASSERT_TRUE(reply->has_value()) << reply->error().describe();
  // Echo replies with two strings: the text, and the sender's unique name as the server saw it.
  // That name must equal the client's own.
  auto [text, caller] = *(*reply)->read<std::string, std::string>();
  EXPECT_EQ(text, "hello");
  EXPECT_EQ(caller, client_->uniqueName());
}

TEST_F(DbusConnectionTest, RefusedCallsComeBackAsErrorsByName) {
  exportEcho();
  struct Case {
    Target target;
    bool withArgument;
    std::string error;
  };
  // Each case is refused at a different point. A missing argument gives InvalidArgs, a member the
  // object lacks gives UnknownMethod, and a destination with no owner gives ServiceUnknown from
  // the daemon.
  const Case cases[] = {
      {echo("Echo"), false, "org.freedesktop.DBus.Error.InvalidArgs"},
      {echo("Missing"), true, "org.freedesktop.DBus.Error.UnknownMethod"},
      {Target{"com.example.Nobody", kPath, kInterface, "Echo"}, true,
       "org.freedesktop.DBus.Error.ServiceUnknown"},
  };
  for (const auto& c : cases) {
    auto reply = c.withArgument ? ask(c.target, std::string("x")) : ask(c.target);
    ASSERT_FALSE(reply.has_value()) << c.target.member;
    EXPECT_EQ(reply.error().name, c.error) << c.target.destination << " " << c.target.member;
  }
  // A reply read as the wrong types is an error, not a guess.
  auto reply = ask(echo("Echo"), std::string("x"));
  ASSERT_TRUE(reply.has_value());
  // The reply holds two strings. Reading it as one string, or as a string and an int32, both fail,
  // so read must match the whole type list.
  EXPECT_FALSE(reply->read<std::string>().has_value());
  EXPECT_FALSE((reply->read<std::string, std::int32_t>().has_value()));
}

TEST_F(DbusConnectionTest, AKeptCallIsAnsweredLaterAndADroppedSlotNeverCallsBack) {
  exportEcho();
  std::optional<std::expected<Message, Error>> reply;
  bool droppedRan = false;
  auto pending = client_->call(echo("Later"), [&](auto r) { reply = std::move(r); }, Duration{0});
  {
    // This pending handle is destroyed at the end of the block, before the loop turns. Its
    // callback must never run, even though the server does answer Echo.
    auto dropped = client_->call(echo("Echo"), [&](auto) { droppedRan = true; }, Duration{0}, std::string("x"));
    ASSERT_TRUE(dropped.has_value());
  }
  ASSERT_TRUE(runUntil(loop_, [&] { return kept_.has_value(); }));
  // The extra 50 ms shows that the kept call is not answered unless the test answers it.
  loop_.runFor(std::chrono::milliseconds(50));
  EXPECT_FALSE(reply.has_value()) << "answered before the server chose to";
  ASSERT_TRUE(kept_->reply(std::string("news")).has_value());
  // A second reply on the same call fails.
  EXPECT_FALSE(kept_->reply(std::string("again")).has_value()) << "a call is answered once";
  ASSERT_TRUE(runUntil(loop_, [&] { return reply.has_value(); }));
  ASSERT_TRUE(reply->has_value());
  EXPECT_EQ(*(*reply)->readOne<std::string>(), "news");
  EXPECT_FALSE(droppedRan);
}

TEST_F(DbusConnectionTest, AnUnansweredCallTimesOutOnTheLoopsClock) {
  exportEcho();
  std::optional<std::expected<Message, Error>> reply;
  // Elapsed time is measured on the loop's own clock, the same clock the deadline is scheduled on.
  const auto start = loop_.now();
  auto pending = client_->call(echo("Later"), [&](auto r) { reply = std::move(r); },
                               std::chrono::milliseconds(100));
  // Nothing arrives on the socket: only the scheduled deadline can end it.
  ASSERT_TRUE(runUntil(loop_, [&] { return reply.has_value(); }));
  EXPECT_GE(loop_.now() - start, std::chrono::milliseconds(100));
  ASSERT_FALSE(reply->has_value());
  EXPECT_EQ(reply->error().name, "org.freedesktop.DBus.Error.NoReply");
}

TEST_F(DbusConnectionTest, TheCallerIsIdentifiedByUidAndPid) {
  exportEcho();
  auto reply = ask(echo("Who"));
  ASSERT_TRUE(reply.has_value()) << reply.error().describe();
  auto [uid, pid] = *reply->read<std::uint32_t, std::uint32_t>();
  EXPECT_EQ(uid, static_cast<std::uint32_t>(::geteuid()));
  EXPECT_EQ(pid, static_cast<std::uint32_t>(::getpid()));
}

TEST_F(DbusConnectionTest, SubscribersGetTheMatchingSignalsWithTheirArguments) {
  std::vector<std::string> seen;
  // The match names the server's unique name as sender, plus the path, interface and member
  // "Changed"; the last field is left empty.
  auto subscription = client_->subscribe(SignalMatch{server_->uniqueName(), kPath, kInterface, "Changed", ""},
                                         [&](const Message& m) {
                                           auto [what, n, list] =
                                               *m.read<std::string, std::int32_t, std::vector<std::string>>();
                                           seen.push_back(what + ":" + std::to_string(n) + ":" +
                                                          std::to_string(list.size()));
                                         });
  ASSERT_TRUE(subscription.has_value());
  // The match is installed without waiting: a round trip makes sure the
  // daemon has it before anything is emitted.
  ASSERT_TRUE(client_->callAndWait(Target{"org.freedesktop.DBus", "/org/freedesktop/DBus",
                                          "org.freedesktop.DBus.Peer", "Ping"},
                                   Duration{0})
                  .has_value());
  const std::vector<std::string> two{"a", "b"};
  // Three signals share the same arguments. Only the third has both the matching member and the
  // matching path, so seen must end as exactly "yes:7:2": text, number, and a list of two.
  ASSERT_TRUE(server_->emitSignal(kPath, kInterface, "Other", std::string("no"), 0, two).has_value());
  ASSERT_TRUE(server_->emitSignal("/elsewhere", kInterface, "Changed", std::string("no"), 0, two).has_value());
  ASSERT_TRUE(server_->emitSignal(kPath, kInterface, "Changed", std::string("yes"), 7, two).has_value());
  ASSERT_TRUE(runUntil(loop_, [&] { return !seen.empty(); }));
  // The extra 50 ms gives a wrongly delivered signal time to show up before the check.
  loop_.runFor(std::chrono::milliseconds(50));
  EXPECT_EQ(seen, std::vector<std::string>{"yes:7:2"});
  // Resetting the subscription ends delivery. The "late" signal must not be added, so the count
  // stays at 1.
  subscription->reset();
  ASSERT_TRUE(server_->emitSignal(kPath, kInterface, "Changed", std::string("late"), 1, two).has_value());
  loop_.runFor(std::chrono::milliseconds(100));
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(DbusConnectionTest, ANamesOwnerIsWatchedFromNoneToOwnerToNone) {
  std::vector<std::string> owners;
  // The watch first reports the current owner, an empty string while nobody holds the name, and
  // then reports each change.
  auto watch = client_->watchNameOwner(kName, [&](const std::string& owner) { owners.push_back(owner); });
  ASSERT_TRUE(watch.has_value());
  ASSERT_TRUE(runUntil(loop_, [&] { return owners.size() == 1; }));
  EXPECT_EQ(owners[0], "");
  const std::string serverName = server_->uniqueName();
  ASSERT_TRUE(server_->requestName(kName).has_value());
  ASSERT_TRUE(runUntil(loop_, [&] { return owners.size() == 2; }));
  EXPECT_EQ(owners[1], serverName);
  // A second program cannot take the name from the first.
  auto third = open();
  // A third connection asks for the name the server holds. The daemon refuses with AddressInUse,
  // and the watcher gets no new entry.
  auto refused = third->requestName(kName);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().name, "org.freedesktop.DBus.Error.AddressInUse");
  // Closing the server's connection releases the name, so the watcher's third report is empty
  // again.
  server_.reset();
  ASSERT_TRUE(runUntil(loop_, [&] { return owners.size() == 3; }));
  EXPECT_EQ(owners[2], "");
}

TEST_F(DbusConnectionTest, ALostBusIsReportedOnceAndEndsPendingCalls) {
  exportEcho();
  int lost = 0;
  client_->onLost([&] { ++lost; });
  std::optional<std::expected<Message, Error>> reply;
  auto pending = client_->call(echo("Later"), [&](auto r) { reply = std::move(r); }, Duration{0});
  ASSERT_TRUE(runUntil(loop_, [&] { return kept_.has_value(); }));
  // Stopping the daemon closes the client's socket. The client must report the loss and end the
  // pending Later call with an error.
  bus_.stop();
  ASSERT_TRUE(runUntil(loop_, [&] { return lost > 0 && reply.has_value(); }));
  // Turning the loop for another 100 ms gives a second loss report time to appear; the count must
  // stay at 1.
  loop_.runFor(std::chrono::milliseconds(100));
  EXPECT_EQ(lost, 1);
  EXPECT_FALSE(client_->connected());
  EXPECT_FALSE(reply->has_value());
  // A blocking call on the lost connection fails instead of waiting out its one-second timeout.
  EXPECT_FALSE(client_->callAndWait(echo("Echo"), std::chrono::seconds(1), std::string("x")).has_value());
  // Answering through a connection that lost its bus is an error, not a crash.
  EXPECT_FALSE(kept_->reply(std::string("late")).has_value());
}

}  // namespace
}  // namespace nimbra::dbus
