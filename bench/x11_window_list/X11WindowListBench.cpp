// Reads of the X11 window list on a private Xvfb with openbox and 50 test
// windows: the time of one in-process read from the server and of one while
// nothing changed (the list kept; mean, p50, p95 over 200 each), then
// `brisval-nimbra --list-windows` against `wmctrl -lpG` as whole processes
// (20 runs each) and their ratio. Run by hand; prints figures only.
//
//   x11_window_list [path to brisval-nimbra]

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "XFixture.h"
#include "backends/linux/PollMainLoop.h"
#include "backends/x11/WindowTable.h"
#include "backends/x11/X11Connection.h"
#include "backends/x11/X11Platform.h"
#include "backends/x11/X11WindowServer.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using nimbra::x11::testing::XSession;

constexpr int kWindows = 50;
constexpr int kReads = 200;
constexpr int kRuns = 20;

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void report(const char* what, std::vector<double> ms) {
  std::ranges::sort(ms);
  const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
  auto at = [&](double q) {
    return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))];
  };
  std::printf("%-34s mean %8.3f ms   p50 %8.3f ms   p95 %8.3f ms   (n=%zu)\n", what, mean, at(0.5),
              at(0.95), ms.size());
}

// Runs `argv` on `display` to its end, output discarded; its exit status, or
// none when it could not start.
std::optional<int> runProcess(std::vector<std::string> argv, const std::string& display) {
  std::vector<std::string> env{"DISPLAY=" + display};
  for (char** e = environ; *e; ++e) {
    if (std::string_view(*e).starts_with("DISPLAY=")) continue;
    env.emplace_back(*e);
  }
  auto pointers = [](std::vector<std::string>& v) {
    std::vector<char*> p;
    for (auto& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
  };
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  auto args = pointers(argv);
  auto envp = pointers(env);
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::nullopt;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::vector<double>> timeProcess(const std::vector<std::string>& argv,
                                               const std::string& display) {
  if (runProcess(argv, display) != 0) return std::nullopt;  // warm-up, and a check it works
  std::vector<double> ms;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = Clock::now();
    runProcess(argv, display);
    ms.push_back(millis(Clock::now() - start));
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  auto session = XSession::start();
  if (!session) {
    std::fprintf(stderr, "x11_window_list: %s\n", session.error().c_str());
    return 1;
  }
  const std::string display = (*session)->display();
  std::vector<nimbra::x11::testing::TestWindow> windows;
  for (int i = 0; i < kWindows; ++i) {
    auto w =
        (*session)->window({"--title", "window " + std::to_string(i), "--geometry",
                            "400x300+" + std::to_string(10 * i) + "+" + std::to_string(5 * i)});
    if (!w) {
      std::fprintf(stderr, "x11_window_list: %s\n", w.error().c_str());
      return 1;
    }
    windows.push_back(std::move(*w));
  }
  auto conn = nimbra::x11::X11Connection::open(display.c_str());
  if (!conn) return 1;
  nimbra::x11::X11WindowServer server(**conn);
  std::printf("window list on %s with openbox, %d test windows (+ openbox's own)\n",
              display.c_str(), kWindows);
  std::printf("records per read: %zu\n", server.onScreenWindows().size());
  // A read from the server, and a read while the server announced no
  // change since the last one (the list is kept then).
  auto timeReads = [&](const char* what) {
    std::vector<double> reads;
    for (int i = 0; i < kReads; ++i) {
      const auto start = Clock::now();
      const auto list = server.onScreenWindows();
      reads.push_back(millis(Clock::now() - start));
      if (list.empty()) std::fprintf(stderr, "x11_window_list: an empty read\n");
      (*conn)->dispatchPending();
    }
    report(what, reads);
  };
  // A hook inside the read makes every read go to the server.
  server.setAfterTreeReadForTesting([] {});
  timeReads("in-process read from the server");
  server.setAfterTreeReadForTesting(nullptr);
  timeReads("in-process read, nothing changed");

  // What a one-shot listing costs inside the process, opening everything
  // the program opens against opening only what the table needs.
  std::vector<double> full, light;
  for (int i = 0; i < kRuns; ++i) {
    auto start = Clock::now();
    {
      nimbra::linux_backend::PollMainLoop loop;
      auto p = nimbra::x11::X11Platform::open(loop, {display.c_str(), "", "/bin/true"});
      if (p) {
        (void)nimbra::windowTable(
            (*p)->windows->onScreenWindows(), getpid(),
            [&](nimbra::ProcessID pid) { return (*p)->workspace->application(pid); });
      }
    }
    full.push_back(millis(Clock::now() - start));
    start = Clock::now();
    (void)nimbra::x11::windowTableOfDisplay(display.c_str());
    light.push_back(millis(Clock::now() - start));
  }
  report("open everything + table", full);
  report("open the list only + table", light);

  const auto wmctrl = timeProcess({"wmctrl", "-lpG"}, display);
  if (wmctrl)
    report("wmctrl -lpG (whole process)", *wmctrl);
  else
    std::printf("wmctrl -lpG could not run\n");

  const std::string program = argc > 1 ? argv[1] : NIMBRA_PROGRAM;
  const auto ours =
      program.empty() ? std::nullopt : timeProcess({program, "--list-windows"}, display);
  if (!ours) {
    std::printf("brisval-nimbra --list-windows: skipped (%s does not support it yet)\n",
                program.empty() ? "the program" : program.c_str());
    return 0;
  }
  report("brisval-nimbra --list-windows", *ours);
  if (wmctrl) {
    auto mean = [](const std::vector<double>& v) {
      return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    };
    std::printf("ratio brisval-nimbra / wmctrl (means): %.2f (goal <= 0.5)\n",
                mean(*ours) / mean(*wmctrl));
  }
  return 0;
}
