/*
 * Tests KWinBridge against StandInKWin on a private session bus. StandInKWin runs its own
 * PollMainLoop on a thread, owns org.kde.KWin and exports /Scripting with loadScript, unloadScript
 * and start; on start it calls the bridge's Report with kReport and then keeps one NextCommand
 * call outstanding, recording each command it gets. The fixture points the session bus address at
 * the private bus and writes a script template whose placeholders the bridge fills in. Calls,
 * commands and the script text are read from the test thread under the class's mutex.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "backends/dbus/DbusConnection.h"
#include "backends/dbus/DbusObject.h"
#include "backends/dbus/PrivateBus.h"
#include "backends/kwin/KWinBridge.h"
#include "backends/linux/PollMainLoop.h"

namespace nimbra::kwin {
namespace {

using testing_support::PrivateBus;
using testing_support::runUntil;

constexpr const char* kName = "com.example.Focus";
// One active window that is also the only listed window, with the shortcut flag set; the first
// test expects one window from it.
const std::string kReport = R"({"why":"start","active":"{a}","shortcut":true,"windows":[{"id":"{a}","pid":7,"normal":true}]})";

// KWin as the bridge sees it, on a thread of its own: it owns org.kde.KWin,
// answers the scripting calls, and on start() acts as the script: reports
// once and asks for commands again after every answer.
class StandInKWin {
 public:
  // thread_ is the last member, so the loop, mutex and condition exist before run() starts; the
  // constructor waits until run() has connected, exported /Scripting and asked for the name, so a
  // bridge opened next finds KWin.
  explicit StandInKWin(std::string address) : thread_([this, address] { run(address); }) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return started_; });
  }
  // Quitting the loop lets run() release the pending call, the object and the bus on its own
  // thread before the join.
  ~StandInKWin() {
    loop_.quit();
    thread_.join();
  }

  std::vector<std::string> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<std::string> commands() {
    std::lock_guard lock(mutex_);
    return commands_;
  }
  std::string script() {
    std::lock_guard lock(mutex_);
    return script_;
  }
  // Leaves the bus, as KWin does when it quits.
  void quit() {
    // Posted so the connection is dropped on the loop's own thread; closing it removes
    // org.kde.KWin from the bus.
    loop_.post([this] { bus_.reset(); });
  }

 private:
  void note(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }

  void run(const std::string& address) {
    auto bus = dbus::Connection::openAddress(loop_, address);
    if (bus) bus_ = std::move(*bus);
    std::vector<dbus::Method> methods;
    // Reads the script from the path the bridge passed, keeps its text for script(), and records
    // the name.
    methods.push_back({"loadScript", "ss", [this](dbus::MethodCall call) {
                         auto [path, name] = *call.read<std::string, std::string>();
                         std::ifstream in(path);
                         std::stringstream text;
                         text << in.rdbuf();
                         {
                           std::lock_guard lock(mutex_);
                           script_ = text.str();
                         }
                         note("load " + name);
                         (void)call.reply(std::int32_t{3});
                       }});
    methods.push_back({"unloadScript", "s", [this](dbus::MethodCall call) {
                         note("unload " + std::get<0>(*call.read<std::string>()));
                         (void)call.reply(true);
                       }});
    // Replies first, then reports once and starts asking for commands.
    methods.push_back({"start", "", [this](dbus::MethodCall call) {
                         note("start");
                         (void)call.reply();
                         (void)bus_->call({kName, "/KWinBridge", std::string(kName) + ".KWinBridge", "Report"},
                                          [](auto) {}, Duration{0}, kReport);
                         poll();
                       }});
    if (bus_) {
      object_ = std::move(*dbus::exportObject(*bus_, "/Scripting", "org.kde.kwin.Scripting", std::move(methods)));
      (void)bus_->requestName("org.kde.KWin");
    }
    {
      std::lock_guard lock(mutex_);
      started_ = true;
    }
    ready_.notify_all();
    loop_.run();
    pending_.reset();
    object_.reset();
    bus_.reset();
  }

  // Each answered NextCommand records its string, or "?" if none can be read, and issues the next
  // call at once; an error reply ends the chain. pending_ holds only the latest call.
  void poll() {
    auto pending = bus_->call(
        {kName, "/KWinBridge", std::string(kName) + ".KWinBridge", "NextCommand"},
        [this](std::expected<dbus::Message, dbus::Error> reply) {
          if (!reply) return;
          {
            std::lock_guard lock(mutex_);
            commands_.push_back(reply->readOne<std::string>().value_or("?"));
          }
          poll();
        },
        Duration{0});
    if (pending) pending_ = std::move(*pending);
  }

  linux_backend::PollMainLoop loop_;
  std::unique_ptr<dbus::Connection> bus_;
  dbus::Slot object_;
  dbus::Slot pending_;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool started_ = false;
  std::vector<std::string> calls_;
  std::vector<std::string> commands_;
  std::string script_;
  std::thread thread_;
};

class KWinBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The bus must be running; the session bus address is then set to it so the bridge connects
    // there.
    ASSERT_TRUE(bus_.running());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
    // Named by process id so that separate test processes do not share a folder.
    folder_ = std::filesystem::temp_directory_path() / ("nimbra-kwin-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    // @SERVICE@ and @INTERFACE@ are the parts the bridge must replace.
    std::ofstream(folder_ / "template.js") << "var service = \"@SERVICE@\"; var i = \"@INTERFACE@\";\n";
    options_ = KWinBridgeOptions{kName, folder_ / "template.js", folder_};
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  PrivateBus bus_;
  linux_backend::PollMainLoop loop_;
  std::filesystem::path folder_;
  KWinBridgeOptions options_;
};

TEST_F(KWinBridgeTest, LoadsItsScriptFreshAndHasTheFirstReportWhenOpen) {
  StandInKWin kwin(bus_.address());
  {
    auto bridge = KWinBridge::open(loop_, options_);
    ASSERT_TRUE(bridge.has_value()) << bridge.error();
    ASSERT_TRUE((*bridge)->latest());
    EXPECT_EQ((*bridge)->latest()->windows.size(), 1u);
    // The service becomes kName and the interface kName plus .KWinBridge.
    EXPECT_EQ(kwin.script(), "var service = \"com.example.Focus\"; var i = \"com.example.Focus.KWinBridge\";\n");
    // The script is unloaded before it is loaded, so it is loaded fresh.
    EXPECT_EQ(kwin.calls(), (std::vector<std::string>{"unload com.example.Focus", "load com.example.Focus", "start"}));
  }
  EXPECT_EQ(kwin.calls().back(), "unload com.example.Focus") << "the script is unloaded at exit";
}

TEST_F(KWinBridgeTest, CommandsWaitForTheScriptsNextCallInOrder) {
  StandInKWin kwin(bus_.address());
  auto bridge = KWinBridge::open(loop_, options_);
  ASSERT_TRUE(bridge.has_value()) << bridge.error();
  (*bridge)->send("one");
  (*bridge)->send("two");
  // Commands sent before the script asks are kept and handed out one per call, in order.
  ASSERT_TRUE(runUntil(loop_, [&] { return kwin.commands().size() == 2; }));
  EXPECT_EQ(kwin.commands(), (std::vector<std::string>{"one", "two"}));
  // Nothing queued: the call waits for the next command.
  loop_.runFor(std::chrono::milliseconds(100));
  EXPECT_EQ(kwin.commands().size(), 2u);
  (*bridge)->send("three");
  // "three" is answered on the call that was left waiting.
  ASSERT_TRUE(runUntil(loop_, [&] { return kwin.commands().size() == 3; }));
}

TEST_F(KWinBridgeTest, OnlyKWinMayCallAndKWinLeavingIsReportedOnce) {
  StandInKWin kwin(bus_.address());
  auto bridge = KWinBridge::open(loop_, options_);
  ASSERT_TRUE(bridge.has_value()) << bridge.error();
  int lost = 0;
  int shortcuts = 0;
  (*bridge)->onLost([&] { ++lost; });
  (*bridge)->onShortcut([&] { ++shortcuts; });
  // A second connection is not KWin, so its Shortcut call must be refused.
  auto stranger = dbus::Connection::openAddress(loop_, bus_.address());
  ASSERT_TRUE(stranger.has_value());
  std::optional<std::expected<dbus::Message, dbus::Error>> reply;
  auto pending = (*stranger)->call({kName, "/KWinBridge", std::string(kName) + ".KWinBridge", "Shortcut"},
                                   [&](auto r) { reply = std::move(r); }, Duration{0});
  ASSERT_TRUE(runUntil(loop_, [&] { return reply.has_value(); }));
  ASSERT_FALSE(reply->has_value());
  // The refusal is AccessDenied, and the shortcut handler never runs.
  EXPECT_EQ(reply->error().name, "org.freedesktop.DBus.Error.AccessDenied");
  EXPECT_EQ(shortcuts, 0);

  // KWin leaving the bus is reported through onLost.
  kwin.quit();
  ASSERT_TRUE(runUntil(loop_, [&] { return lost > 0; }));
  loop_.runFor(std::chrono::milliseconds(100));
  // The extra 100 ms shows it is reported only once.
  EXPECT_EQ(lost, 1);
}

TEST_F(KWinBridgeTest, WithoutKWinOpeningFailsAndSaysSo) {
  // No StandInKWin here, so nothing owns org.kde.KWin.
  auto bridge = KWinBridge::open(loop_, options_);
  ASSERT_FALSE(bridge.has_value());
  EXPECT_NE(bridge.error().find("KWin is not on the session bus"), std::string::npos) << bridge.error();
}

}  // namespace
}  // namespace nimbra::kwin
