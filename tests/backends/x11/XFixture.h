#pragma once

// A private X session for tests and benchmarks: Xvfb on a free display
// number (chosen by the server itself through -displayfd), openbox, and
// picom when asked, each awaited by polling with a bounded deadline and all
// stopped when the session ends. It never touches the machine's own DISPLAY.
// Test windows come from tests/backends/x11/test_client.cpp.

#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbra::x11::testing {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Polls `done` every few milliseconds until it holds or `timeout` passes.
bool waitUntil(const std::function<bool()>& done, milliseconds timeout = milliseconds(15000));

// A child process with its standard input (closed to end it) and output.
class Child {
 public:
  static std::expected<std::unique_ptr<Child>, std::string> spawn(
      const std::vector<std::string>& argv, const std::string& display, bool pipes,
      bool quiet = true);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // The next output line that starts with `prefix` (earlier lines are
  // skipped), or none when the deadline passes or the output ends.
  std::optional<std::string> waitLine(std::string_view prefix,
                                      milliseconds timeout = milliseconds(15000));
  // Ends the child: SIGTERM, a bounded wait, then SIGKILL. Returns its exit
  // status (-1 when killed by a signal).
  int stop();
  // Waits (bounded) for the child to exit by itself; none on time-out.
  std::optional<int> wait(milliseconds timeout);

 private:
  Child(pid_t pid, int in, int out) : pid_(pid), in_(in), out_(out) {}
  std::optional<std::string> takeLine(std::string_view prefix);

  pid_t pid_;
  int in_;
  int out_;
  std::string buffer_;
  std::optional<int> status_;
};

// One window of the test client.
struct TestWindow {
  std::unique_ptr<Child> process;
  xcb_window_t window = 0;
  pid_t pid() const { return process->pid(); }
};

struct SessionOptions {
  std::string screen = "1280x800x24";
  bool windowManager = true;
  bool compositor = false;
  std::vector<std::string> serverArgs;  // more Xvfb options ("-extension", "X-Resource")
};

class XSession {
 public:
  static std::expected<std::unique_ptr<XSession>, std::string> start(SessionOptions options = {});
  ~XSession();

  // ":N"
  const std::string& display() const { return display_; }
  pid_t serverPid() const { return server_->pid(); }

  // Starts a test client with `args` and waits until its window is viewable.
  std::expected<TestWindow, std::string> window(std::vector<std::string> args);
  // Runs a tool (xdotool, xrandr, ...) on this display to its end, bounded.
  int run(std::vector<std::string> argv, milliseconds timeout = milliseconds(10000));
  bool startCompositor();
  void stopCompositor();
  // Kills the X server at once, as a crash would.
  void killServer();

  static std::string testClientPath();

 private:
  XSession() = default;
  bool awaitRootProperty(const char* selectionOrProperty, bool selection);
  bool awaitManaging();

  std::string display_;
  std::unique_ptr<Child> server_;
  std::unique_ptr<Child> windowManager_;
  std::unique_ptr<Child> compositor_;
};

}  // namespace nimbra::x11::testing
