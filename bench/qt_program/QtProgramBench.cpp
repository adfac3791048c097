// The program in the tray of a private Xvfb (openbox, picom, trayer), as a
// user feels it. Run by hand; prints figures only.
//
// - Resident memory of the program with its panel open (goal: at most 60 MB).
// - Shortcut to backdrop: Control-Alt-Super-F pressed through XTest by a
//   watching client until a backdrop panel maps, both on the X server's
//   clock (the F key's press stamped as the server handles it, the MapNotify
//   stamped on arrival), p50/p95 over ROUNDS (goal: p95 ≤ 16 ms).
// - Tray click to panel: from the click on the icon (xdotool) until the
//   program says the panel is open, p50/p95 over ROUNDS.
//
//   qt_program [--rounds N]   (default 50)

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ServerStamp.h"
#include "XFixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using nimbra::x11::testing::Child;
using nimbra::x11::testing::waitUntil;
using nimbra::x11::testing::XSession;

// Converts a steady-clock duration to fractional milliseconds, keeping the part below one
// millisecond.
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes the samples by value, so sorting here leaves the caller's vector in its order; with no
// samples it prints a marker line and no figures.
void printPercentiles(const char* what, std::vector<double> samples) {
  if (samples.empty()) {
    std::printf("%-34s no samples\n", what);
    return;
  }
  std::sort(samples.begin(), samples.end());
  // Picks a rank by rounding q·(n−1) to the nearest index: with 50 samples p50 is index 25 (0.5·49
  // + 0.5 = 25) and p95 is index 47 (0.95·49 + 0.5 = 47.05); with one sample every quantile is
  // that sample.
  const auto at = [&](double q) {
    return samples[static_cast<std::size_t>(q * double(samples.size() - 1) + 0.5)];
  };
  std::printf("%-34s p50 %7.1f ms   p95 %7.1f ms   max %7.1f ms   (%zu rounds)\n", what, at(0.5),
              at(0.95), samples.back(), samples.size());
}

// Reads the VmRSS line of /proc/<pid>/status; atol skips the padding and stops at " kB", so the
// result is in kilobytes, and it is 0 when the process or the line is gone.
long residentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// A connection of the benchmark's own for reading the window tree.
class Tree {
 public:
  // Uses the root of the first screen the server announces; every query below goes over this one
  // connection and waits for its reply.
  explicit Tree(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  }
  ~Tree() { xcb_disconnect(c_); }

  // Walks the whole tree depth first with an explicit stack, one synchronous QueryTree round trip
  // per window, root first; a window that vanished before its query is still listed but not
  // descended into.
  std::vector<xcb_window_t> all() {
    std::vector<xcb_window_t> found, pending{root_};
    while (!pending.empty()) {
      const auto w = pending.back();
      pending.pop_back();
      found.push_back(w);
      auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
      if (!tree) continue;
      const auto* kids = xcb_query_tree_children(tree);
      pending.insert(pending.end(), kids, kids + xcb_query_tree_children_length(tree));
      std::free(tree);
    }
    return found;
  }
  // Reads at most 64 four-byte units (256 bytes) of WM_NAME of any type; an absent property or
  // reply gives an empty string.
  std::string name(xcb_window_t w) {
    auto* r = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64), nullptr);
    std::string text;
    if (r)
      text.assign(static_cast<const char*>(xcb_get_property_value(r)),
                  xcb_get_property_value_length(r));
    std::free(r);
    return text;
  }
  // Viewable means mapped with every ancestor mapped; a window that no longer exists yields no
  // reply and counts as not viewable.
  bool viewable(xcb_window_t w) {
    auto* r = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
    const bool yes = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(r);
    return yes;
  }
  xcb_connection_t* connection() const { return c_; }
  xcb_window_t root() const { return root_; }
  // A small viewable window of `pid` inside another client's window: the
  // embedded tray icon; its centre on the screen.
  std::optional<std::pair<int, int>> trayIcon(pid_t pid) {
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    for (auto w : all()) {
      auto* r = xcb_get_property_reply(
          c_, xcb_get_property(c_, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
      // The property must hold exactly one 4-byte CARDINAL before it is read as a pid, so an empty
      // or differently sized value is skipped rather than dereferenced.
      const bool ours = r && xcb_get_property_value_length(r) == 4 &&
                        *static_cast<std::uint32_t*>(xcb_get_property_value(r)) ==
                            static_cast<std::uint32_t>(pid);
      std::free(r);
      if (!ours || !viewable(w)) continue;
      auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
      auto* t = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0),
                                                nullptr);
      std::optional<std::pair<int, int>> centre;
      // The 48-pixel cap keeps the program's larger windows with the same pid out; both replies
      // are needed, and the first match in walk order wins. Example: a 24x24 icon whose origin
      // translates to 1880,2 on the root gives the centre 1892,14.
      if (g && t && g->width <= 48 && g->height <= 48)
        centre = {{t->dst_x + g->width / 2, t->dst_y + g->height / 2}};
      std::free(g);
      std::free(t);
      if (centre) return centre;
    }
    return std::nullopt;
  }

 private:
  // Interns with only_if_exists off, so the atom is created if the server lacks it; no reply gives
  // XCB_ATOM_NONE, which no property matches.
  xcb_atom_t atom(const char* name) {
    auto* r = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
  }
  xcb_connection_t* c_;
  xcb_window_t root_;
};

// Recognises a backdrop panel only by this WM_NAME prefix, the same prefix main's backdropShown
// checks.
bool isBackdrop(Tree& tree, xcb_window_t w) {
  return tree.name(w).starts_with("BRISVAL_NIMBRA_BACKDROP_");
}

// Control-Alt-Super-F through XTest on the tree's connection, the F key's
// press stamped; the server time until a backdrop panel maps, or none.
class Shortcut {
 public:
  // Keeps the first keycode for each keysym, 0 when the keymap has none, with F last so press()
  // can put the stamp just before it; SubstructureNotify on the root makes MapNotify of the root's
  // children arrive on this connection.
  explicit Shortcut(Tree& tree) : tree_(tree), stamp_(tree.connection()) {
    auto* c = tree.connection();
    auto* symbols = xcb_key_symbols_alloc(c);
    for (const xcb_keysym_t sym : {0xffe3u, 0xffe9u, 0xffebu, 0x66u}) {  // Control, Alt, Super, f
      auto* codes = xcb_key_symbols_get_keycode(symbols, sym);
      keys_.push_back(codes ? codes[0] : xcb_keycode_t{0});
      std::free(codes);
    }
    xcb_key_symbols_free(symbols);
    const std::uint32_t mask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_change_window_attributes(c, tree.root(), XCB_CW_EVENT_MASK, mask);
    xcb_flush(c);
  }

  // Requests on one connection are handled in order, so a stamp queued between the modifiers and F
  // is answered with the server time at which F is processed; everything is sent in one flush.
  void press(bool stamped) {
    auto* c = tree_.connection();
    auto key = [&](std::uint8_t type, xcb_keycode_t code) {
      xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    };
    // Presses every key but the last, which is F.
    for (std::size_t i = 0; i + 1 < keys_.size(); ++i) key(XCB_KEY_PRESS, keys_[i]);
    if (stamped) stamp_.request();
    key(XCB_KEY_PRESS, keys_.back());
    // Counts down from size−1 to 0, releasing F first and Control last.
    for (std::size_t i = keys_.size(); i-- > 0;) key(XCB_KEY_RELEASE, keys_[i]);
    xcb_flush(c);
  }

  // Polls in 100 ms slices for up to 5 s; the press time comes from the stamp's answer, and
  // `shown` is taken at the MapNotify of the first window carrying the backdrop name.
  std::optional<double> toBackdrop() {
    press(true);
    std::optional<xcb_timestamp_t> pressed, shown;
    const auto deadline = Clock::now() + 5s;
    while (!shown && Clock::now() < deadline) {
      auto* event = nimbra::bench::nextEvent(tree_.connection(), 100ms);
      if (!event) continue;
      if (auto time = stamp_.answer(*event)) pressed = time;
      // The 0x7f mask clears the bit marking events sent by SendEvent, so such a MapNotify is
      // treated like a server-generated one.
      if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
        const auto window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
        const auto arrived = stamp_.now();
        if (isBackdrop(tree_, window)) shown = arrived;
      }
      std::free(event);
    }
    // Events read by the stamps in between are of no interest here.
    while (auto* rest = xcb_poll_for_event(tree_.connection())) std::free(rest);
    if (!pressed || !shown) return std::nullopt;
    // Server times are 32-bit milliseconds that wrap; subtracting them unsigned and reading the
    // result as signed keeps a span across the wrap right: pressed 4294967290 and shown 5 give 11.
    return static_cast<double>(static_cast<std::int32_t>(*shown - *pressed));
  }

 private:
  Tree& tree_;
  nimbra::bench::ServerStamp stamp_;
  std::vector<xcb_keycode_t> keys_;
};

}  // namespace

// Only a "--rounds" followed by a value is read; the value is at least 1, so a non-number (atoi
// gives 0) becomes 1.
int main(int argc, char** argv) {
  int rounds = 50;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[++i]));
  }
  // A directory of this process's own, owner-only, serves as both the config and the runtime
  // directory; it holds a settings file with isEnabled false, and both variables are set before
  // any child starts.
  auto dir =
      std::filesystem::temp_directory_path() / ("nimbra-bench-qt-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  std::ofstream(dir / "com.brisval.nimbra.json") << R"({"isEnabled": false})";
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);

  auto session = XSession::start({.compositor = true});
  if (!session) {
    std::fprintf(stderr, "qt_program: %s\n", session.error().c_str());
    return 1;
  }
  auto& s = **session;
  auto tray = Child::spawn(
      {"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
       "--height", "28", "--SetDockType", "true", "--SetPartialStrut", "true"},
      s.display(), false);
  auto editor =
      s.window({"--title", "notes.txt", "--class", "editor", "--geometry", "700x500+100+200"});
  auto program = Child::spawn({NIMBRA_PROGRAM, "--backend", "x11"}, s.display(), true);
  // Measuring starts only after the tray, the editor window and the program are up and the program
  // has printed a line beginning "status:" within 20 s.
  if (!tray || !editor || !program || !(*program)->waitLine("status:", 20000ms)) {
    std::fprintf(stderr, "qt_program: the session or the program did not start\n");
    return 1;
  }
  auto& nimbra = **program;
  Tree tree(s.display());
  std::optional<std::pair<int, int>> icon;
  // Re-reads the whole tree on each try, keeping the last result in `icon`, for up to 15 s.
  if (!waitUntil([&] { return (icon = tree.trayIcon(nimbra.pid())).has_value(); }, 15000ms)) {
    std::fprintf(stderr, "qt_program: the tray icon did not appear\n");
    return 1;
  }
  const std::string x = std::to_string(icon->first), y = std::to_string(icon->second);

  std::vector<double> opening;
  long rssKb = 0;
  // Each round's time includes starting xdotool; a missing "panel: open" or "panel: closed" line
  // ends the loop and keeps the samples so far; resident memory is the largest reading over the
  // rounds.
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    s.run({"xdotool", "mousemove", x, y, "click", "1"});
    if (!nimbra.waitLine("panel: open", 10000ms)) break;
    opening.push_back(ms(Clock::now() - start));
    if (i == 0) std::this_thread::sleep_for(500ms);  // let it settle before reading its memory
    rssKb = std::max(rssKb, residentKb(nimbra.pid()));
    s.run({"xdotool", "key", "Escape"});
    if (!nimbra.waitLine("panel: closed", 10000ms)) break;
    std::this_thread::sleep_for(300ms);  // past the guard against the closing click
  }

  // A full tree walk per call: true when any viewable window carries the backdrop prefix.
  const auto backdropShown = [&] {
    for (auto w : tree.all()) {
      if (tree.name(w).starts_with("BRISVAL_NIMBRA_BACKDROP_") && tree.viewable(w)) return true;
    }
    return false;
  };
  Shortcut keys(tree);
  std::vector<double> shortcut;
  int missed = 0;
  // When no backdrop shows within 5 s the round moves on without toggling; otherwise an unstamped
  // press turns it off, and the loop stops if it is still visible after 5 s.
  for (int i = 0; i < rounds; ++i) {
    if (auto took = keys.toBackdrop()) {
      shortcut.push_back(*took);
    } else {
      ++missed;
    }
    if (!waitUntil(backdropShown, 5000ms)) continue;
    keys.press(false);
    if (!waitUntil([&] { return !backdropShown(); }, 5000ms)) break;
  }

  // Converts kilobytes to megabytes: 51200 kB prints as 50.0 MB.
  std::printf("resident memory, panel open        %7.1f MB   (goal: at most 60 MB)\n",
              double(rssKb) / 1024.0);
  printPercentiles("shortcut to backdrop shown", shortcut);
  std::printf("%-34s (goal: p95 at most 100 ms; X server clock, 1 ms steps; %d missed)\n", "",
              missed);
  printPercentiles("tray click to panel open", opening);
  nimbra.stop();
  // Removal errors go into `ec` rather than throwing, so a leftover directory does not change the
  // exit status.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
