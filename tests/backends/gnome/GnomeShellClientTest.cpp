/*
 * Tests GnomeShellClient and GnomePanelHost against a shell side served by StandInShell on its own
 * thread, main loop and connection to a private dbus-daemon. The shell side must run on a separate
 * thread because opening the client waits for the answers to Register and GetWindows. StandInShell
 * owns org.gnome.Shell and exports the extension's object. It records under a mutex what
 * ShowBackdrop, RestyleBackdrop, HideBackdrop and Activate received, and the test thread reads
 * those records. It can also emit extension signals or drop its connection on request. The tests
 * check registration, the window list, signals, release, style encoding, and how the host's panels
 * add up to one backdrop.
 */
#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "backends/dbus/DbusConnection.h"
#include "backends/dbus/DbusObject.h"
#include "backends/dbus/PrivateBus.h"
#include "backends/gnome/GnomePanelHost.h"
#include "backends/gnome/GnomeShellClient.h"
#include "backends/linux/PollMainLoop.h"

namespace nimbra::gnome {
namespace {

using testing_support::PrivateBus;
using testing_support::runUntil;

constexpr const char* kPath = "/com/brisval/Nimbra";
constexpr const char* kInterface = "com.brisval.Nimbra.Shell1";

// Appends the windows as the extension lists them: (id, title, pid, class,
// app id, x, y, width, height, minimised), bottom to top, then the focus.
int appendWindows(sd_bus_message* m, std::uint64_t focus) {
  int r = sd_bus_message_open_container(m, 'a', "(tsussiiiib)");
  if (r >= 0) r = sd_bus_message_append(m, "(tsussiiiib)", std::uint64_t{7}, "back", 100u, "editor", "org.example.editor.desktop", 10, 20, 400, 300, 0);
  // The second window covers edge cases: a non-ASCII title, an empty app id, a negative x and the
  // minimised flag set.
  if (r >= 0) r = sd_bus_message_append(m, "(tsussiiiib)", std::uint64_t{9}, "front ✓", 200u, "browser", "", -5, 40, 640, 480, 1);
  if (r >= 0) r = sd_bus_message_close_container(m);
  // The first negative sd-bus result is returned, so callers treat any failure alike. The focus id
  // follows the window array.
  return r < 0 ? r : sd_bus_message_append(m, "t", focus);
}

// What the stand-in extension was asked to show.
struct Shown {
  std::uint64_t window = 0;
  std::string mode;
  std::map<std::string, double> numbers;  // every style value as a number
  std::vector<std::array<int, 4>> cutouts;
};

// Reads the ShowBackdrop arguments in order: window id and mode, then the a{sv} style map, then
// the a(iiii) cutout list. Each style variant of type u, d or b becomes a double under its key, so
// one map can be compared with the expected values. Any other type fails the test and is skipped,
// so reading can continue.
Shown readShow(sd_bus_message* m) {
  Shown s;
  const char* mode = nullptr;
  EXPECT_GE(sd_bus_message_read(m, "ts", &s.window, &mode), 0);
  s.mode = mode;
  EXPECT_GE(sd_bus_message_enter_container(m, 'a', "{sv}"), 0);
  // Entering an entry returns 0 at the end of the array, which ends the loop.
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    const char* contents = nullptr;
    char type = 0;
    sd_bus_message_read(m, "s", &key);
    sd_bus_message_peek_type(m, &type, &contents);
    const std::string c = contents;
    if (c == "u") {
      std::uint32_t v = 0;
      sd_bus_message_read(m, "v", "u", &v);
      s.numbers[key] = v;
    } else if (c == "d") {
      double v = 0;
      sd_bus_message_read(m, "v", "d", &v);
      s.numbers[key] = v;
    } else if (c == "b") {
      int v = 0;
      sd_bus_message_read(m, "v", "b", &v);
      s.numbers[key] = v;
    } else {
      ADD_FAILURE() << "style value " << key << " of type " << c;
      sd_bus_message_skip(m, "v");
    }
    sd_bus_message_exit_container(m);
  }
  sd_bus_message_exit_container(m);
  EXPECT_GE(sd_bus_message_enter_container(m, 'a', "(iiii)"), 0);
  std::array<int, 4> r{};
  while (sd_bus_message_read(m, "(iiii)", &r[0], &r[1], &r[2], &r[3]) > 0) s.cutouts.push_back(r);
  return s;
}

// The shell's side, on a thread and main loop of its own (the program's
// start-up waits for the extension's answers): owns org.gnome.Shell and
// exports the extension's object, answering GetWindows with two windows.
class StandInShell {
 public:
  // The constructor blocks until the thread has connected, exported the object and requested the
  // name. ok() is therefore settled when the constructor returns.
  StandInShell(const std::string& address, std::optional<std::string> refuseRegistration)
      : thread_([this, address, refuseRegistration] { run(address, refuseRegistration); }) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return started_; });
  }
  ~StandInShell() {
    // run() returns once its loop quits, then resets the object and connection on the shell thread
    // itself.
    loop_.quit();
    thread_.join();
  }
  bool ok() const { return ok_; }

  // Sends a signal of the extension, its arguments written by `write`.
  void emit(const char* member, std::function<int(sd_bus_message*)> write) {
    // Posted to the shell's loop, so the connection is only ever used on its own thread.
    loop_.post([this, member, write = std::move(write)] {
      // After vanish() the connection is gone, so later emits do nothing.
      if (!connection_) return;
      sd_bus_message* m = nullptr;
      if (sd_bus_message_new_signal(connection_->raw(), &m, kPath, kInterface, member) < 0 || write(m) < 0) {
        ADD_FAILURE() << "cannot build " << member;
        return;
      }
      (void)connection_->sendPlain(dbus::Message::adopt(m));
    });
  }
  // The shell ends: its connection closes.
  void vanish() {
    loop_.post([this] {
      object_.reset();
      connection_.reset();
    });
  }
  std::optional<Shown> shown() {
    // The mutex guards the records that handlers write on the shell thread while the test thread
    // reads them.
    std::lock_guard lock(mutex_);
    return shown_;
  }
  std::optional<std::uint64_t> activated() {
    std::lock_guard lock(mutex_);
    return activated_;
  }
  // How often the backdrop was shown, restyled and hidden.
  std::array<int, 3> calls() {
    std::lock_guard lock(mutex_);
    return {shows_, restyled_, hidden_};
  }

 private:
  void run(const std::string& address, std::optional<std::string> refuse) {
    auto c = dbus::Connection::openAddress(loop_, address);
    if (c) {
      connection_ = std::move(*c);
      auto exported = dbus::exportObject(*connection_, kPath, kInterface, methods(refuse));
      if (exported) object_ = std::move(*exported);
      // ok_ holds only when both the export and the name request succeed. started_ is set even on
      // failure, so the constructor never waits forever.
      ok_ = exported.has_value() && connection_->requestName("org.gnome.Shell").has_value();
    }
    {
      std::lock_guard lock(mutex_);
      started_ = true;
    }
    ready_.notify_all();
    loop_.run();
    object_.reset();
    connection_.reset();
  }

  std::vector<dbus::Method> methods(std::optional<std::string> refuse) {
    std::vector<dbus::Method> m;
    m.push_back({"Register", "", [refuse](dbus::MethodCall call) {
                   // With a refusal text, Register fails with AccessDenied and that text. The
                   // refusal test looks for the text inside the client's error.
                   if (refuse)
                     (void)call.fail("org.freedesktop.DBus.Error.AccessDenied", *refuse);
                   else
                     (void)call.reply(std::uint32_t{1});
                 }});
    m.push_back({"GetWindows", "", [this](dbus::MethodCall call) {
                   // The reply is built by hand, with the window array and focus 9 from
                   // appendWindows.
                   sd_bus_message* reply = nullptr;
                   if (sd_bus_message_new_method_return(call.message().get(), &reply) >= 0 &&
                       appendWindows(reply, 9) >= 0) {
                     (void)connection_->sendPlain(dbus::Message::adopt(reply));
                   }
                 }});
    m.push_back({"ShowBackdrop", "tsa{sv}a(iiii)", [this](dbus::MethodCall call) {
                   auto shown = readShow(call.message().get());
                   {
                     std::lock_guard lock(mutex_);
                     shown_ = std::move(shown);
                     ++shows_;
                   }
                   (void)call.reply();
                 }});
    m.push_back({"HideBackdrop", "", [this](dbus::MethodCall call) {
                   {
                     std::lock_guard lock(mutex_);
                     ++hidden_;
                     // Hiding clears the recorded backdrop as well as counting.
                     shown_.reset();
                   }
                   (void)call.reply();
                 }});
    m.push_back({"RestyleBackdrop", "a{sv}", [this](dbus::MethodCall call) {
                   {
                     std::lock_guard lock(mutex_);
                     ++restyled_;
                   }
                   (void)call.reply();
                 }});
    m.push_back({"Activate", "t", [this](dbus::MethodCall call) {
                   {
                     std::lock_guard lock(mutex_);
                     // The window id is recorded before the call fails with InvalidArgs, so the
                     // test can check what reached the shell.
                     activated_ = std::get<0>(*call.read<std::uint64_t>());
                   }
                   (void)call.fail("org.freedesktop.DBus.Error.InvalidArgs", "no window");
                 }});
    return m;
  }

  linux_backend::PollMainLoop loop_;
  std::unique_ptr<dbus::Connection> connection_;
  dbus::Slot object_;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool started_ = false;
  bool ok_ = false;
  std::optional<Shown> shown_;
  std::optional<std::uint64_t> activated_;
  int shows_ = 0;
  int restyled_ = 0;
  int hidden_ = 0;
  // The thread is declared last, so it starts only after the loop, mutex, condition variable and
  // flags have been constructed.
  std::thread thread_;
};

class GnomeShellClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.running()) << "dbus-daemon did not start";
    auto c = dbus::Connection::openAddress(loop_, bus_.address());
    ASSERT_TRUE(c.has_value()) << c.error().describe();
    // program_ is the connection the client under test uses, served by loop_ on the test thread.
    program_ = std::move(*c);
  }

  void startShell(std::optional<std::string> refuseRegistration = std::nullopt) {
    shell_ = std::make_unique<StandInShell>(bus_.address(), std::move(refuseRegistration));
    ASSERT_TRUE(shell_->ok());
  }

  PrivateBus bus_;
  linux_backend::PollMainLoop loop_;
  std::unique_ptr<dbus::Connection> program_;
  std::unique_ptr<StandInShell> shell_;
};

TEST_F(GnomeShellClientTest, RegistersAndReadsTheWindowsBottomToTop) {
  startShell();
  auto client = GnomeShellClient::open(*program_);
  ASSERT_TRUE(client.has_value()) << client.error();
  // The window list is already filled when open returns: the program reads it during start-up.
  const auto& windows = (*client)->windows();
  ASSERT_EQ(windows.bottomToTop.size(), 2u);
  EXPECT_EQ(windows.focus, 9u);
  EXPECT_EQ(windows.bottomToTop[0],
            (ShellWindow{7, "back", 100, "editor", "org.example.editor.desktop", Rect{10, 20, 400, 300}, false}));
  EXPECT_EQ(windows.bottomToTop[1], (ShellWindow{9, "front ✓", 200, "browser", "", Rect{-5, 40, 640, 480}, true}));
}

TEST_F(GnomeShellClientTest, NoExtensionOrARefusalFailsWithItsReason) {
  // With no shell on the bus, open fails. The test expects the word "refused" in the error.
  auto none = GnomeShellClient::open(*program_);
  ASSERT_FALSE(none.has_value());
  EXPECT_NE(none.error().find("refused"), std::string::npos) << none.error();

  // The refusal text given to the shell must come through in the client's error.
  startShell("another program (pid 12) is registered");
  auto refused = GnomeShellClient::open(*program_);
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().find("pid 12"), std::string::npos) << refused.error();
}

TEST_F(GnomeShellClientTest, ReportsAndSignalsReachTheProgram) {
  startShell();
  auto client = GnomeShellClient::open(*program_);
  ASSERT_TRUE(client.has_value()) << client.error();
  std::vector<std::uint32_t> changes;
  int shortcuts = 0;
  std::optional<Rect> button;
  int released = 0;
  auto c1 = (*client)->changed.connect([&](std::uint32_t what) { changes.push_back(what); });
  auto c2 = (*client)->shortcutPressed.connect([&] { ++shortcuts; });
  auto c3 = (*client)->panelRequested.connect([&](const Rect& r) { button = r; });
  auto c4 = (*client)->released.connect([&] { ++released; });

  shell_->emit("WindowsChanged", [](sd_bus_message* m) {
    // The flags are combined into one value and the focus moves to window 7. changed must pass on
    // the same combined value.
    const int r = sd_bus_message_append(m, "u", kStackingChanged | kFocusChanged);
    return r < 0 ? r : appendWindows(m, 7);
  });
  shell_->emit("ShortcutPressed", [](sd_bus_message*) { return 0; });
  shell_->emit("PanelRequested", [](sd_bus_message* m) { return sd_bus_message_append(m, "iiii", 1100, 0, 40, 32); });
  ASSERT_TRUE(runUntil(loop_, [&] { return !changes.empty() && shortcuts == 1 && button; }));
  EXPECT_EQ(changes, std::vector<std::uint32_t>{kStackingChanged | kFocusChanged});
  EXPECT_EQ((*client)->windows().focus, 7u);
  EXPECT_EQ(*button, (Rect{1100, 0, 40, 32}));

  // The extension switched off, then the shell gone: reported once.
  shell_->emit("Released", [](sd_bus_message*) { return 0; });
  ASSERT_TRUE(runUntil(loop_, [&] { return released == 1; }));
  shell_->vanish();
  // The extra 100 ms lets a second release show up. The shell vanishing after Released must not
  // report again.
  loop_.runFor(std::chrono::milliseconds(100));
  EXPECT_EQ(released, 1);
}

TEST_F(GnomeShellClientTest, TheShellGoingReleasesTheBackdrop) {
  startShell();
  auto client = GnomeShellClient::open(*program_);
  ASSERT_TRUE(client.has_value()) << client.error();
  int released = 0;
  auto c = (*client)->released.connect([&] { ++released; });
  // While the shell is present, 50 ms of loop turns bring no release.
  loop_.runFor(std::chrono::milliseconds(50));
  EXPECT_EQ(released, 0);
  shell_->vanish();
  EXPECT_TRUE(runUntil(loop_, [&] { return released == 1; }));
}

TEST_F(GnomeShellClientTest, TheBackdropIsSentWithItsStyleAndCutouts) {
  startShell();
  auto client = GnomeShellClient::open(*program_);
  ASSERT_TRUE(client.has_value()) << client.error();
  // By the expected map below, the fields arrive under the keys tint, mist, grain, blur and
  // blur-radius, with true sent as 1.
  const GnomeStyle style{0x80102030, 0x20ffffff, 0.4, true, 30};
  (*client)->showBackdrop(9, BackdropMode::compatibility, style, {Rect{0, -30, 640, 30}});
  (*client)->activate(12345);
  ASSERT_TRUE(runUntil(loop_, [&] { return shell_->shown() && shell_->activated(); }));
  const Shown shown = *shell_->shown();
  EXPECT_EQ(shown.window, 9u);
  EXPECT_EQ(shown.mode, "compatibility");
  const std::map<std::string, double> expected{
      {"tint", 0x80102030}, {"mist", 0x20ffffff}, {"grain", 0.4}, {"blur", 1}, {"blur-radius", 30}};
  EXPECT_EQ(shown.numbers, expected);
  EXPECT_EQ(shown.cutouts, (std::vector<std::array<int, 4>>{{0, -30, 640, 30}}));
  EXPECT_EQ(*shell_->activated(), 12345u);
}

}  // namespace
}  // namespace nimbra::gnome

namespace nimbra::gnome {
namespace {

// The core opens one panel per monitor; the shell draws one backdrop: below
// the window a panel is ordered below, else over everything with every shown
// panel's holes (from the panel's bottom-left space to the stage), else none.
TEST_F(GnomeShellClientTest, PanelsAddUpToOneBackdropSentOnlyWhenItChanges) {
  startShell();
  auto client = GnomeShellClient::open(*program_);
  ASSERT_TRUE(client.has_value()) << client.error();
  GnomeWindowCache cache;
  // The primary monitor below a second one: screen space starts at its bottom left.
  cache.set(ShellSnapshot{{}, {ShellMonitor{{0, 300, 1280, 720}, {0, 332, 1280, 688}},
                               ShellMonitor{{0, 0, 800, 300}, {0, 0, 800, 300}}}});
  GnomePanelHost host(**client, cache, loop_);
  EXPECT_TRUE(host.capabilities().ordersBelowWindows);
  EXPECT_EQ(host.capabilities().blur, BlurSupport::confirmed);
  auto primary = host.createPanel(PanelSpec{Rect{0, 0, 1280, 720}});
  auto upper = host.createPanel(PanelSpec{Rect{0, 720, 800, 300}});
  // Each panel gets its own window number, starting at kFirstPanelNumber.
  EXPECT_NE(primary->windowNumber(), upper->windowNumber());
  EXPECT_GE(primary->windowNumber(), kFirstPanelNumber);

  BackdropLayers layers;
  layers.tint = {false, RgbColor{0, 0, 0, 0.5}};
  primary->applyStyle(layers);
  upper->applyStyle(layers);
  // With both panels ordered below window 9, one stationary ShowBackdrop targets 9. The
  // half-transparent black tint is expected to arrive as 0x80000000.
  EXPECT_TRUE(primary->orderBelow(9));
  upper->orderBelow(9);
  ASSERT_TRUE(runUntil(loop_, [&] { return shell_->calls()[0] == 1; }));
  EXPECT_EQ(shell_->shown()->mode, "stationary");
  EXPECT_EQ(shell_->shown()->window, 9u);
  EXPECT_EQ(shell_->shown()->numbers.at("tint"), 0x80000000u);
  EXPECT_EQ(host.shownPanels().size(), 2u);

  // Compatibility: each panel's holes, flipped and moved onto the stage.
  primary->setCutout(Cutout{Rect{0, 0, 1280, 720}, {Rect{100, 100, 200, 100}}});
  upper->setCutout(Cutout{Rect{0, 0, 800, 300}, {Rect{0, 0, 50, 50}}});
  primary->orderFront();
  upper->orderFront();
  ASSERT_TRUE(runUntil(loop_, [&] { return shell_->calls()[0] == 2; }));
  EXPECT_EQ(shell_->shown()->mode, "compatibility");
  // In compatibility mode no window is named, so the id sent is 0.
  EXPECT_EQ(shell_->shown()->window, 0u);
  EXPECT_EQ(shell_->shown()->cutouts, (std::vector<std::array<int, 4>>{{100, 820, 200, 100}, {0, 250, 50, 50}}));

  // A new look alone is a restyle; the same state again sends nothing.
  layers.tint.color.alpha = 0.25;
  primary->applyStyle(layers);
  upper->setCutout(Cutout{Rect{0, 0, 800, 300}, {Rect{0, 0, 50, 50}}});
  ASSERT_TRUE(runUntil(loop_, [&] { return shell_->calls()[1] == 1; }));
  loop_.runFor(std::chrono::milliseconds(50));
  EXPECT_EQ(shell_->calls(), (std::array<int, 3>{2, 1, 0}));

  // All out: hidden once, and listed no more.
  primary->orderOut();
  upper.reset();
  ASSERT_TRUE(runUntil(loop_, [&] { return shell_->calls()[2] == 1; }));
  EXPECT_TRUE(host.shownPanels().empty());
}

}  // namespace
}  // namespace nimbra::gnome
