// The real program in compatibility mode, measured from inside
// scripts/wayland-session sway|kwin as a user would feel it, with twenty
// windows open:
//
// - Window moved -> hole follows (p50/p95 over MOVES, default 100): from the
//   moment the window moved to the moment the program committed the cut-out
//   that follows it (the program's `cutout` diagnostic control says when, on
//   the machine's steady clock). On sway the move is the bench's `move
//   position` sent over the IPC (sway announces no moves: the figure holds
//   the program's polling); on KWin a script of the bench's own moves the
//   window and notes KWin's clock at that moment in KWin's log.
// - The program's processor use over SECONDS (default 60) with the backdrop
//   shown and nothing moving, and again with the backdrop off; on KWin also
//   what KWin itself spends more while the backdrop is shown.
//
//   wayland_program [--desktop sway|kwin] [--moves N] [--seconds N]
//
// Prints one line per figure; never a verdict (bench/report compares).

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProcessTimes.h"

extern char** environ;

namespace {

using nimbra::bench::runSeconds;

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kWindows = 20;

pid_t spawn(const std::vector<std::string>& argv, bool quiet) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int runToEnd(const std::vector<std::string>& argv) {
  const pid_t pid = spawn(argv, true);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One request on a Unix socket and its reply (up to its end).
std::optional<std::string> ask(const sockaddr_un& address, const std::string& request) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return std::nullopt;
  }
  std::optional<std::string> reply;
  if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
      if (text.find('\n') != std::string::npos) break;
    }
    reply = text;
  }
  close(fd);
  return reply;
}

sockaddr_un unixAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

// sway's IPC: a command run, answered once sway has carried it out.
class Sway {
 public:
  Sway() {
    const char* path = std::getenv("SWAYSOCK");
    fd_ = path ? socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
    const auto address = unixAddress(path ? path : "");
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~Sway() {
    if (fd_ >= 0) close(fd_);
  }
  bool connected() const { return fd_ >= 0; }

  // type 0 RUN_COMMAND, 4 GET_TREE; the reply's payload.
  std::string send(std::uint32_t type, const std::string& payload) {
    std::string message = "i3-ipc";
    const auto length = static_cast<std::uint32_t>(payload.size());
    message.append(reinterpret_cast<const char*>(&length), 4);
    message.append(reinterpret_cast<const char*>(&type), 4);
    message += payload;
    if (write(fd_, message.data(), message.size()) != static_cast<ssize_t>(message.size())) return {};
    char header[14];
    if (!readAll(header, sizeof header)) return {};
    std::uint32_t replyLength = 0;
    std::memcpy(&replyLength, header + 6, 4);
    std::string reply(replyLength, '\0');
    if (!readAll(reply.data(), reply.size())) return {};
    return reply;
  }

 private:
  bool readAll(char* into, std::size_t size) {
    while (size > 0) {
      const ssize_t n = read(fd_, into, size);
      if (n <= 0) return false;
      into += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  int fd_ = -1;
};

struct CutoutReport {
  long long micros = 0;  // steady clock
  long long changes = 0;
  std::vector<std::pair<int, int>> holeOrigins;  // x, y of each hole
};

std::optional<CutoutReport> parseCutout(const std::string& text) {
  std::istringstream in(text);
  std::string word;
  CutoutReport report;
  if (!(in >> word) || word != "cutout" || !(in >> report.micros >> report.changes)) {
    return std::nullopt;
  }
  while (in >> word) {
    int x = 0, y = 0;
    if (std::sscanf(word.c_str(), "%d,%d", &x, &y) == 2) report.holeOrigins.emplace_back(x, y);
  }
  return report;
}

long long steadyMicros(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

struct Spread {
  double p50 = 0, p95 = 0, max = 0;
};

Spread spread(std::vector<double> v) {
  if (v.empty()) return {};
  std::ranges::sort(v);
  const auto at = [&](double q) {
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
  };
  return {at(0.5), at(0.95), v.back()};
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

// What differs between the desktops the bench drives.
class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual const char* name() const = 0;
  // Why the bench cannot run here; empty when it can.
  virtual std::string unavailable() const = 0;
  // Arranges the windows once all are there (the front one last opened).
  virtual bool arrange() = 0;
  // Moves the front window's frame to (x, y); the steady-clock microsecond
  // at which it moved, none when it did not.
  virtual std::optional<long long> move(int x, int y) = 0;
  virtual double followGoalMs() const = 0;
  virtual double shownGoalPercent() const = 0;
  // The compositor's process, when its own cost is measured too.
  virtual pid_t compositor() const { return -1; }
  // Presses the program's shortcut; false where the bench cannot.
  virtual bool pressShortcut() { return false; }
  // Activates another window and waits for the front one to be active again:
  // how long that took on the desktop's own clock, in milliseconds; none
  // where the bench cannot tell or it did not come back within a second.
  virtual std::optional<double> focusComesBack() { return std::nullopt; }
};

class SwayDesktop final : public Desktop {
 public:
  const char* name() const override { return "sway"; }
  std::string unavailable() const override {
    return sway_.connected() ? "" : "not inside a sway session (no SWAYSOCK)";
  }
  // Nineteen tiled windows over two workspaces and one floating window in
  // front of them on the first: the one the program locks.
  bool arrange() override {
    const bool all = waitFor(
        [&] {
          const auto tree = sway_.send(4, "");
          int seen = 0;
          for (std::size_t at = 0; (at = tree.find("\"name\": \"w", at)) != std::string::npos; ++at) ++seen;
          return seen >= kWindows - 1 && tree.find("\"name\": \"front\"") != std::string::npos;
        },
        15000ms);
    sway_.send(0, "[title=\"^w1?[0-9]$\"] move to workspace 2");
    sway_.send(0, "[title=\"^w[0-8]$\"] move to workspace 1");
    sway_.send(0, "workspace 1");
    sway_.send(0, "[title=\"front\"] floating enable, resize set 400 300, move position 100 100, focus");
    return all;
  }
  std::optional<long long> move(int x, int y) override {
    const auto sent = steadyMicros(Clock::now());
    sway_.send(0, "[title=\"front\"] move position " + std::to_string(x) + " " + std::to_string(y));
    return sent;
  }
  double followGoalMs() const override { return 50; }
  double shownGoalPercent() const override { return 0.5; }

 private:
  mutable Sway sway_;
};

// KWin, driven by short scripts of the bench's own loaded over D-Bus; what
// they print lands in KWin's log, where the bench reads it.
class KWinDesktop final : public Desktop {
 public:
  KWinDesktop() {
    const char* session = std::getenv("NIMBRA_WAYLAND_SESSION");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (session) log_ = std::string(session) + "/logs/kwin.log";
    if (runtime) folder_ = runtime;
    // KWin's Date.now() is the wall clock; the bench measures on the steady one.
    const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    wallMinusSteady_ = wall.count() - steadyMicros(Clock::now());
    for (const auto& entry : std::filesystem::directory_iterator("/proc", std::filesystem::directory_options::skip_permission_denied)) {
      std::ifstream comm(entry.path() / "comm");
      std::string command;
      if (std::getline(comm, command) && command == "kwin_wayland") kwin_ = std::atoi(entry.path().filename().c_str());
    }
  }
  const char* name() const override { return "kwin"; }
  std::string unavailable() const override {
    if (log_.empty() || folder_.empty()) return "not inside a KWin session of scripts/wayland-session";
    return kwin_ > 0 ? "" : "KWin's process was not found";
  }
  bool arrange() override {
    const std::string count =
        "var n = 0, l = workspace.windowList();"
        "for (var i = 0; i < l.length; ++i) if (/^(w[0-9]+|front)$/.test(String(l[i].caption))) ++n;"
        "print(TAG + ' ' + n);";
    const bool all = waitFor([&] { return std::atoi(script(count).c_str()) >= kWindows; }, 15000ms);
    script(front() + "if (w) { w.frameGeometry = {x: 100, y: 100, width: w.frameGeometry.width, "
                     "height: w.frameGeometry.height}; workspace.activeWindow = w; } print(TAG + ' ok');");
    return all;
  }
  std::optional<long long> move(int x, int y) override {
    const auto said = script(front() + "if (w) { w.frameGeometry = {x: " + std::to_string(x) + ", y: " +
                             std::to_string(y) +
                             ", width: w.frameGeometry.width, height: w.frameGeometry.height};"
                             " print(TAG + ' ' + Date.now()); }");
    if (said.empty()) return std::nullopt;
    return std::atoll(said.c_str()) * 1000 - wallMinusSteady_;
  }
  double followGoalMs() const override { return 30; }
  double shownGoalPercent() const override { return 0.3; }
  pid_t compositor() const override { return kwin_; }
  bool pressShortcut() override {
    return runToEnd({"/usr/bin/dbus-send", "--session", "--print-reply", "--dest=org.kde.kglobalaccel",
                     "/component/kwin", "org.kde.kglobalaccel.Component.invokeShortcut",
                     "string:com.brisval.nimbra.toggle"}) == 0;
  }
  std::optional<double> focusComesBack() override {
    // A watcher script stays loaded and notes each activation with KWin's clock.
    if (watcher_.empty()) {
      watcher_ = "nimbra-bench-watch-" + std::to_string(getpid());
      const std::string file = folder_ + "/" + watcher_ + ".js";
      std::ofstream(file) << "workspace.windowActivated.connect(function (w) {"
                             " if (w) print('" << watcher_ << " ' + Date.now() + ' ' + String(w.caption)); });\n";
      const std::string dest = "--dest=org.kde.KWin";
      runToEnd({"/usr/bin/dbus-send", "--session", "--print-reply", dest, "/Scripting",
                "org.kde.kwin.Scripting.loadScript", "string:" + file, "string:" + watcher_});
      runToEnd({"/usr/bin/dbus-send", "--session", "--print-reply", dest, "/Scripting",
                "org.kde.kwin.Scripting.start"});
    }
    const auto said = script("var o = null, l = workspace.windowList();"
                             "for (var i = 0; i < l.length; ++i) if (String(l[i].caption) === 'w3') o = l[i];"
                             "if (o) { print(TAG + ' ' + Date.now()); workspace.activeWindow = o; }");
    if (said.empty()) return std::nullopt;
    const long long away = std::atoll(said.c_str());
    std::optional<double> back;
    waitFor(
        [&] {
          std::ifstream in(log_);
          std::string line;
          while (std::getline(in, line)) {
            const auto at = line.find(watcher_ + " ");
            if (at == std::string::npos) continue;
            std::istringstream words(line.substr(at + watcher_.size() + 1));
            long long when = 0;
            std::string caption;
            if (words >> when >> caption && caption == "front" && when >= away) {
              back = static_cast<double>(when - away);
              return true;
            }
          }
          return false;
        },
        1000ms);
    return back;
  }
  ~KWinDesktop() override {
    if (watcher_.empty()) return;
    runToEnd({"/usr/bin/dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin", "/Scripting",
              "org.kde.kwin.Scripting.unloadScript", "string:" + watcher_});
    std::filesystem::remove(folder_ + "/" + watcher_ + ".js");
  }

 private:
  static std::string front() {
    return "var w = null, l = workspace.windowList();"
           "for (var i = 0; i < l.length; ++i) if (String(l[i].caption) === 'front') w = l[i];";
  }
  // Runs `body` in KWin (TAG names this run) and returns what it printed
  // after its tag, or nothing when it printed nothing within two seconds.
  std::string script(const std::string& body) {
    const std::string tag = "nimbra-bench-" + std::to_string(getpid()) + "-" + std::to_string(++runs_);
    const std::string file = folder_ + "/" + tag + ".js";
    std::ofstream(file) << "var TAG = '" << tag << "';\n" << body << "\n";
    const std::string dest = "--dest=org.kde.KWin";
    runToEnd({"/usr/bin/dbus-send", "--session", "--print-reply", dest, "/Scripting",
              "org.kde.kwin.Scripting.loadScript", "string:" + file, "string:" + tag});
    runToEnd({"/usr/bin/dbus-send", "--session", "--print-reply", dest, "/Scripting", "org.kde.kwin.Scripting.start"});
    std::string said;
    waitFor([&] { return !(said = printed(tag)).empty(); }, 2000ms);
    runToEnd({"/usr/bin/dbus-send", "--session", "--print-reply", dest, "/Scripting",
              "org.kde.kwin.Scripting.unloadScript", "string:" + tag});
    std::filesystem::remove(file);
    return said;
  }
  std::string printed(const std::string& tag) const {
    std::ifstream in(log_);
    std::string line;
    while (std::getline(in, line)) {
      const auto at = line.find(tag + " ");
      if (at != std::string::npos) return line.substr(at + tag.size() + 1);
    }
    return {};
  }

  std::string log_;
  std::string folder_;
  std::string watcher_;
  long long wallMinusSteady_ = 0;
  pid_t kwin_ = -1;
  int runs_ = 0;
};

class Bench {
 public:
  Bench(Desktop& desktop, int moves, double seconds) : desktop_(desktop), moves_(moves), seconds_(seconds) {}

  int run() {
    if (const auto why = desktop_.unavailable(); !why.empty()) return fail(why.c_str());
    openWindows();
    if (!desktop_.arrange()) return fail("the windows did not appear");
    if (!startProgram()) return fail("the program did not start");
    if (runToEnd({NIMBRA_PROGRAM, "--on"}) != 0) return fail("--on was refused");
    if (!waitFor([&] { return cutout() && !cutout()->holeOrigins.empty(); }, 10000ms)) {
      return fail("no cut-out was ever shown");
    }
    const double compositorShown = printIdle("shown", desktop_.shownGoalPercent());
    holeFollowing();
    focusComingBack();
    shortcutToBackdrop();
    if (runToEnd({NIMBRA_PROGRAM, "--off"}) != 0) return fail("--off was refused");
    const double compositorOff = printIdle("off", 0.3);
    if (desktop_.compositor() > 0) {
      std::printf(
          "%s's own processor use, still: %.3f %% of one core with the backdrop shown, %.3f %% "
          "with it off: %.3f %% more (goal <= 0.3 %%)\n",
          desktop_.name(), compositorShown, compositorOff, compositorShown - compositorOff);
    }
    return 0;
  }

  ~Bench() {
    if (program_ > 0) {
      kill(program_, SIGTERM);
      waitpid(program_, nullptr, 0);
    }
    for (pid_t pid : windows_) kill(pid, SIGTERM);
    for (pid_t pid : windows_) waitpid(pid, nullptr, 0);
    if (!config_.empty()) std::filesystem::remove_all(config_);
  }

 private:
  int fail(const char* why) {
    std::fprintf(stderr, "wayland_program: %s\n", why);
    return 1;
  }

  // Twenty windows, the front one opened last.
  void openWindows() {
    for (int i = 0; i < kWindows; ++i) {
      const bool front = i == kWindows - 1;
      const std::string title = front ? "front" : "w" + std::to_string(i);
      windows_.push_back(spawn({NIMBRA_SOLID_WINDOW, "--colour", front ? "d07a20" : "2050d0",
                                "--size", "400x300", "--title", title},
                               true));
      if (front) std::this_thread::sleep_for(300ms);  // after the others, so that it is in front
    }
  }

  bool startProgram() {
    config_ = std::filesystem::temp_directory_path() / ("nimbra-bench-program-" + std::to_string(getpid()));
    std::filesystem::create_directories(config_);
    std::ofstream(config_ / "com.brisval.nimbra.json")
        << "{\"compatibilityMode\": true, \"updateAutomaticChecks\": false}";
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    setenv("NIMBRA_REPORT_CONTROLS", "1", 1);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime) return false;
    control_ = unixAddress(std::string(runtime) + "/brisval-nimbra/control");
    program_ = spawn({NIMBRA_PROGRAM, "--backend", desktop_.name()}, true);
    return program_ > 0 && waitFor([&] { return runToEnd({NIMBRA_PROGRAM, "--status"}) == 0; }, 15000ms);
  }

  std::optional<CutoutReport> cutout() {
    const auto reply = ask(control_, "cutout\n");
    return reply ? parseCutout(*reply) : std::nullopt;
  }

  // The program's share of one core while nothing moves, a second after
  // the last change; returns the compositor's share over the same time.
  double printIdle(const char* backdrop, double goal) {
    std::this_thread::sleep_for(1s);
    const pid_t compositor = desktop_.compositor();
    const double before = runSeconds(program_);
    const double compositorBefore = compositor > 0 ? runSeconds(compositor) : 0;
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds_));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "idle, backdrop %s, %s, %d windows, %.0f s: processor = %.3f %% of one core (goal <= "
        "%.1f %%)\n",
        backdrop, desktop_.name(), kWindows, seconds_, 100.0 * (runSeconds(program_) - before) / wall, goal);
    return compositor > 0 ? 100.0 * (runSeconds(compositor) - compositorBefore) / wall : 0;
  }

  void holeFollowing() {
    std::vector<double> ms;
    int missed = 0;
    for (int i = 0; i < moves_; ++i) {
      // The window starts at 100,100: the first move goes elsewhere.
      const int x = 100 + ((i + 1) % 2) * 500, y = 100 + ((i + 1) % 3) * 100;
      const auto before = cutout();
      const auto moved = desktop_.move(x, y);
      // The hole takes the window's frame, title bar and border included:
      // its left edge lies within a few pixels of the window's.
      std::optional<long long> committed;
      const auto end = Clock::now() + 1s;
      while (moved && !committed && Clock::now() < end) {
        const auto now = cutout();
        if (now && before && now->changes > before->changes &&
            std::ranges::any_of(now->holeOrigins, [&](auto o) { return std::abs(o.first - x) <= 16; })) {
          committed = now->micros;
        } else {
          std::this_thread::sleep_for(1ms);
        }
      }
      if (committed) {
        ms.push_back(static_cast<double>(*committed - *moved) / 1000.0);
      } else {
        ++missed;
      }
      std::this_thread::sleep_for(100ms);  // apart, so each move is a move of its own
    }
    const auto s = spread(ms);
    std::printf(
        "hole follows a moved window (%s): p50 %.1f ms, p95 %.1f ms, max %.1f ms over "
        "%zu moves, %d missed (goal p95 <= %.0f ms; window moved -> cut-out committed)\n",
        desktop_.name(), s.p50, s.p95, s.max, ms.size(), missed, desktop_.followGoalMs());
  }

  // Another window activated -> the locked one active again, where the
  // desktop can tell.
  void focusComingBack() {
    std::vector<double> ms;
    const int rounds = std::min(moves_, 30);
    for (int i = 0; i < rounds; ++i) {
      // Apart by more than the lock's pause between two restorations, so
      // each one is the first in a while, as a user's switch is.
      std::this_thread::sleep_for(700ms);
      if (auto back = desktop_.focusComesBack()) ms.push_back(*back);
    }
    if (ms.empty()) return;
    const auto s = spread(ms);
    std::printf(
        "another window activated -> the locked one active again (%s): p50 %.0f ms, p95 %.0f ms, "
        "max %.0f ms over %zu of %d (goal p95 <= 150 ms; the desktop's clock, 1 ms steps)\n",
        desktop_.name(), s.p50, s.p95, s.max, ms.size(), rounds);
  }

  // The shortcut pressed with the backdrop off -> its cut-out committed,
  // where the bench can press it; leaves the backdrop on.
  void shortcutToBackdrop() {
    std::vector<double> ms;
    const int rounds = std::min(moves_, 30);
    for (int i = 0; i < rounds; ++i) {
      if (runToEnd({NIMBRA_PROGRAM, "--off"}) != 0) return;
      std::this_thread::sleep_for(400ms);  // past the fade out
      const auto before = cutout();
      const auto pressed = steadyMicros(Clock::now());
      if (!desktop_.pressShortcut()) return;
      std::optional<long long> shown;
      waitFor([&] {
        const auto now = cutout();
        if (now && before && now->changes > before->changes && !now->holeOrigins.empty()) shown = now->micros;
        return shown.has_value();
      }, 1000ms);
      if (shown) ms.push_back(static_cast<double>(*shown - pressed) / 1000.0);
    }
    if (ms.empty()) return;
    const auto s = spread(ms);
    std::printf(
        "shortcut -> backdrop shown (%s): p50 %.1f ms, p95 %.1f ms, max %.1f ms over %zu of %d "
        "(goal p95 <= 100 ms; from the press sent to the cut-out committed)\n",
        desktop_.name(), s.p50, s.p95, s.max, ms.size(), rounds);
  }

  Desktop& desktop_;
  int moves_;
  double seconds_;
  std::vector<pid_t> windows_;
  pid_t program_ = -1;
  std::filesystem::path config_;
  sockaddr_un control_{};
};

}  // namespace

int main(int argc, char** argv) {
  int moves = 100;
  double seconds = 60;
  std::string desktop = "sway";
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--moves") moves = std::max(1, std::atoi(argv[i + 1]));
    if (std::string(argv[i]) == "--seconds") seconds = std::max(1.0, std::atof(argv[i + 1]));
    if (std::string(argv[i]) == "--desktop") desktop = argv[i + 1];
  }
  if (desktop == "kwin") {
    KWinDesktop kwin;
    return Bench(kwin, moves, seconds).run();
  }
  SwayDesktop sway;
  return Bench(sway, moves, seconds).run();
}
