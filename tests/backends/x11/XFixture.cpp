/*
 * Starts and supervises the processes of a private X test session: a virtual X server, optionally
 * a window manager and a compositor, test-client windows and one-off tools. Child wraps one
 * spawned process, optionally with pipes to its stdin and stdout, reads its output line by line
 * within a deadline and stops it with SIGTERM and then SIGKILL. XSession starts the server, takes
 * the display number from the server's first output line, then starts the other programs, polling
 * the server over short-lived connections until each is ready. waitUntil is the shared 5 ms
 * polling loop with a deadline.
 */
#include "XFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace nimbra::x11::testing {
namespace {

// Bound for each readiness wait: the display number, a window manager, the compositor, a test
// window's ready line.
constexpr milliseconds kStartTimeout{10000};
// How long a child gets after SIGTERM before SIGKILL.
constexpr milliseconds kStopTimeout{3000};

// Every DISPLAY entry is dropped and the session's one added; an empty display, used for the
// server itself, leaves the child with no DISPLAY at all.
std::vector<std::string> environmentWith(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
  }
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  return env;
}

// The pointers point into `texts` and stay valid only while it is neither changed nor destroyed;
// the final null ends the list for the spawn call.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> p;
  for (auto& t : texts) p.push_back(t.data());
  p.push_back(nullptr);
  return p;
}

// Empty when a non-blocking check finds the child still running or waitpid fails; otherwise the
// exit code, or -1 when a signal ended the child.
std::optional<int> reap(pid_t pid, bool block) {
  int status = 0;
  if (waitpid(pid, &status, block ? 0 : WNOHANG) != pid) return std::nullopt;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Opens a private connection and asks `check` until it says yes.
bool pollServer(const std::string& display, const std::function<bool(xcb_connection_t*)>& check) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  // When the connection has an error, `check` is never asked; the connection is disconnected
  // either way.
  const bool ok =
      !xcb_connection_has_error(c) && waitUntil([&] { return check(c); }, kStartTimeout);
  xcb_disconnect(c);
  return ok;
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
  auto* r = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(r);
  return a;
}

}  // namespace

// `done` is asked before the deadline is checked, so it is asked at least once: with a zero
// timeout, a condition that already holds still returns true.
bool waitUntil(const std::function<bool()>& done, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
}

std::expected<std::unique_ptr<Child>, std::string> Child::spawn(
    const std::vector<std::string>& argv, const std::string& display, bool pipes, bool quiet) {
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  // The pipe ends are close-on-exec so the parent's copies do not leak into the child; dup2 onto 0
  // and 1 gives the child copies without that flag.
  if (pipes && (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)) {
    return std::unexpected(std::string("pipe: ") + std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (pipes) {
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  } else {
    // Without pipes, stdin and stdout are /dev/null; stderr is inherited unless `quiet`.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  auto args = argv;
  auto env = environmentWith(display);
  pid_t pid = 0;
  // posix_spawnp searches PATH; the pointer vectors are temporaries that live until the end of the
  // full expression, so they outlast the call.
  const int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, pointers(args).data(),
                              pointers(env).data());
  posix_spawn_file_actions_destroy(&actions);
  if (pipes) {
    // Closing the child's ends here lets the parent see end of file on `out_` once the child
    // exits.
    close(in[0]);
    close(out[1]);
  }
  if (rc != 0) {
    if (pipes) {
      close(in[1]);
      close(out[0]);
    }
    return std::unexpected("cannot start " + argv[0] + ": " + std::strerror(rc));
  }
  // Without pipes both descriptors stay -1, which Child treats as absent.
  return std::unique_ptr<Child>(new Child(pid, in[1], out[0]));
}

Child::~Child() {
  // stop closes stdin before signalling; only the stdout descriptor is left to close afterwards.
  stop();
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
}

std::optional<std::string> Child::takeLine(std::string_view prefix) {
  for (;;) {
    const auto end = buffer_.find('\n');
    // A partial line stays in the buffer until its newline arrives.
    if (end == std::string::npos) return std::nullopt;
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    // Lines that do not start with the prefix are dropped; an empty prefix takes the first line.
    if (line.starts_with(prefix)) return line;
  }
}

std::optional<std::string> Child::waitLine(std::string_view prefix, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (auto line = takeLine(prefix)) return line;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (out_ < 0 || left.count() <= 0) return std::nullopt;
    pollfd pfd{out_, POLLIN, 0};
    // A poll that times out goes round once more, where the spent time ends the wait.
    if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[512];
    const auto n = read(out_, chunk, sizeof chunk);
    // At end of file only a line already complete in the buffer can still be returned.
    if (n <= 0) return takeLine(prefix);
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

std::optional<int> Child::wait(milliseconds timeout) {
  // Once reaped, the status is kept: a PID can be waited for only once, so later calls return the
  // stored value.
  if (!status_) waitUntil([&] { return (status_ = reap(pid_, false)).has_value(); }, timeout);
  return status_;
}

int Child::stop() {
  if (status_) return *status_;
  if (in_ >= 0) {
    // A child that reads its stdin sees end of file first.
    close(in_);
    in_ = -1;
  }
  kill(pid_, SIGTERM);
  if (!wait(kStopTimeout)) {
    kill(pid_, SIGKILL);
    // After SIGKILL the child is reaped with a blocking wait.
    status_ = reap(pid_, true);
  }
  return status_.value_or(-1);
}

std::string XSession::testClientPath() { return NIMBRA_TEST_CLIENT; }

std::expected<std::unique_ptr<XSession>, std::string> XSession::start(SessionOptions options) {
  std::unique_ptr<XSession> s(new XSession());
  // -displayfd 1 makes the server choose a free display and write its number to stdout, the pipe;
  // -noreset keeps the server from resetting each time a polling connection closes.
  std::vector<std::string> argv{"Xvfb",         "-displayfd", "1",   "-screen", "0",
                                options.screen, "-nolisten",  "tcp", "-noreset"};
  argv.insert(argv.end(), options.serverArgs.begin(), options.serverArgs.end());
  auto server = Child::spawn(argv, "", true);
  if (!server) return std::unexpected(server.error());
  s->server_ = std::move(*server);
  // The empty prefix takes the first line, the display number: "5" becomes ":5".
  const auto number = s->server_->waitLine("", kStartTimeout);
  if (!number || number->empty()) return std::unexpected("Xvfb did not start");
  s->display_ = ":" + *number;
  if (options.windowManager) {
    auto wm = Child::spawn({"openbox", "--sm-disable"}, s->display_, false);
    // On any early return the session object is destroyed, which stops the children already
    // started.
    if (!wm) return std::unexpected(wm.error());
    s->windowManager_ = std::move(*wm);
    // The check property shows the window manager is running; the probe then shows it is handling
    // maps.
    if (!s->awaitRootProperty("_NET_SUPPORTING_WM_CHECK", false) || !s->awaitManaging()) {
      return std::unexpected("openbox did not start");
    }
  }
  if (options.compositor && !s->startCompositor()) return std::unexpected("picom did not start");
  return s;
}

XSession::~XSession() {
  // Clients are stopped before the server they are connected to.
  compositor_.reset();
  windowManager_.reset();
  server_.reset();
}

bool XSession::awaitRootProperty(const char* name, bool selection) {
  return pollServer(display_, [&](xcb_connection_t* c) {
    const xcb_atom_t a = internAtom(c, name);
    // A selection counts when anything owns it; a root property counts when it has any type.
    if (selection) {
      auto* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a), nullptr);
      const bool owned = r && r->owner != XCB_NONE;
      std::free(r);
      return owned;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, a, XCB_ATOM_ANY, 0, 1), nullptr);
    const bool present = r && r->type != XCB_NONE;
    std::free(r);
    return present;
  });
}

// openbox announces itself before it takes map requests, and a request that
// comes too early may stay unanswered: a probe window is shown (and asked
// again when it stays hidden) until the window manager maps it.
bool XSession::awaitManaging() {
  xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return false;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_window_t probe = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 10, 10, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  auto viewable = [&] {
    auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, probe), nullptr);
    const bool yes = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return yes;
  };
  bool shown = false;
  // Up to 20 tries of 500 ms each; unmapping first makes each map a fresh request for the window
  // manager to answer.
  for (int attempt = 0; attempt < 20 && !shown; ++attempt) {
    xcb_unmap_window(c, probe);
    xcb_map_window(c, probe);
    xcb_flush(c);
    shown = waitUntil(viewable, milliseconds(500));
  }
  xcb_destroy_window(c, probe);
  xcb_flush(c);
  xcb_disconnect(c);
  return shown;
}

bool XSession::startCompositor() {
  auto picom = Child::spawn({"picom", "--backend", "xrender"}, display_, false);
  if (!picom) return false;
  compositor_ = std::move(*picom);
  // The compositor is ready once screen 0's compositing-manager selection has an owner.
  return awaitRootProperty("_NET_WM_CM_S0", true);
}

// Destroying the Child stops the process.
void XSession::stopCompositor() { compositor_.reset(); }

void XSession::killServer() {
  kill(server_->pid(), SIGKILL);
  // Waiting records the status, so the later stop in the Child's destructor returns at once.
  server_->wait(kStopTimeout);
}

std::expected<TestWindow, std::string> XSession::window(std::vector<std::string> args) {
  args.insert(args.begin(), testClientPath());
  // Stderr is not silenced, so the test client's messages reach the test output.
  auto child = Child::spawn(args, display_, true, false);
  if (!child) return std::unexpected(child.error());
  const auto ready = (*child)->waitLine("ready ", kStartTimeout);
  if (!ready) {
    // A zero timeout only checks whether the window manager has already exited.
    const bool wmGone = windowManager_ && windowManager_->wait(milliseconds(0)).has_value();
    return std::unexpected(std::string("the test client did not show its window") +
                           (wmGone ? " (the window manager has exited)" : ""));
  }
  TestWindow w;
  // The window id follows the six characters of "ready ".
  w.window = static_cast<xcb_window_t>(std::strtoul(ready->c_str() + 6, nullptr, 10));
  w.process = std::move(*child);
  // Viewable comes a moment before the window manager marks the window as
  // its client; tests expect a managed window.
  const bool managed = windowManager_ &&
                       std::ranges::find(args, "--override-redirect") == args.end() &&
                       std::ranges::find(args, "--no-map") == args.end();
  // Without a window manager, or for windows the window manager never manages, there is no
  // WM_STATE to wait for.
  if (managed && !pollServer(display_, [&](xcb_connection_t* c) {
        const xcb_atom_t state = internAtom(c, "WM_STATE");
        auto* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w.window, state, XCB_ATOM_ANY, 0, 0), nullptr);
        const bool present = r && r->type != XCB_NONE;
        std::free(r);
        return present;
      })) {
    return std::unexpected("the window manager did not take the test window");
  }
  return w;
}

int XSession::run(std::vector<std::string> argv, milliseconds timeout) {
  auto child = Child::spawn(argv, display_, false);
  if (!child) return -1;
  // When the wait times out, destroying the Child stops the tool; -1 stands for a tool that could
  // not start, ran past the timeout or was ended by a signal.
  const auto status = (*child)->wait(timeout);
  return status.value_or(-1);
}

}  // namespace nimbra::x11::testing
