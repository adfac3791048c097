// A tiny X client that shows one window as the tests ask, then reports on
// standard output: "ready <window id>" once the window is viewable, one
// "click <button>" line per mouse button pressed in it, "gone" when its
// connection ends. It exits when standard input closes or the server goes.
//
//   test_client [--title T | --title-hex HEX] [--title-bytes N] [--latin1-title T]
//               [--class C] [--pid N | --no-pid]
//               [--type normal|dock|desktop|notification] [--geometry WxH+X+Y]
//               [--state above|below|hidden] [--opacity F] [--override-redirect]
//               [--gtk-id ID] [--strut-top N] [--no-map]
//
// On SIGUSR1 it opens a dialog for its window (transient for it, typed
// dialog) and reports "dialog <id>"; on SIGUSR2 a popup menu of its own
// (override-redirect) and reports "popup <id>". Both are 240x160 at the
// window's position plus 60,60.

#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Options {
  std::optional<std::string> title;
  std::optional<std::string> latin1Title;
  std::size_t titleBytes = 0;
  std::string wmClass = "nimbra-test";
  std::optional<long> pid;
  bool noPid = false;
  std::string type = "normal";
  int width = 400, height = 300, x = 50, y = 50;
  std::vector<std::string> states;
  std::optional<double> opacity;
  bool overrideRedirect = false;
  std::optional<std::string> gtkId;
  int strutTop = 0;
  bool map = true;
};

// Reads the text two hex digits at a time, so "4142" gives two bytes. A trailing odd digit is
// dropped because the loop needs a full pair. A pair strtoul cannot read becomes a NUL byte.
std::string fromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
  }
  return bytes;
}

// Matches each option exactly. A value option takes the next argument through `next`, which
// advances `i` so the value is not read again as an option. A missing value or an unknown option
// exits with status 2 before any X connection. A repeated option overrides the earlier one, except
// `--state`, which accumulates.
Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "test_client: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--title")
      o.title = next();
    else if (a == "--title-hex")  // any bytes, NUL included
      o.title = fromHex(next());
    else if (a == "--title-bytes")  // the title padded with 'x' to N bytes
      o.titleBytes = std::strtoul(next().c_str(), nullptr, 10);
    else if (a == "--latin1-title")
      o.latin1Title = next();
    else if (a == "--class")
      o.wmClass = next();
    else if (a == "--pid")
      o.pid = std::strtol(next().c_str(), nullptr, 10);
    else if (a == "--no-pid")
      o.noPid = true;
    else if (a == "--type")
      o.type = next();
    else if (a == "--geometry") {
      const auto g = next();
      // sscanf fills the fields in order and stops at the first mismatch. So "640x480" sets only
      // the width and height and leaves the position at 50,50.
      std::sscanf(g.c_str(), "%dx%d+%d+%d", &o.width, &o.height, &o.x, &o.y);
    } else if (a == "--state")
      o.states.push_back(next());
    else if (a == "--opacity")
      o.opacity = std::strtod(next().c_str(), nullptr);
    else if (a == "--override-redirect")
      o.overrideRedirect = true;
    else if (a == "--gtk-id")
      o.gtkId = next();
    else if (a == "--strut-top")
      o.strutTop = std::atoi(next().c_str());
    else if (a == "--no-map")
      o.map = false;
    else {
      std::fprintf(stderr, "test_client: unknown option %s\n", a.c_str());
      std::exit(2);
    }
  }
  return o;
}

// Passing 0 for only-if-exists makes the server create the atom if it is new, so any name gets an
// atom. A failed reply yields XCB_ATOM_NONE. Each call is a blocking round trip.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  auto* reply = xcb_intern_atom_reply(c, cookie, nullptr);
  const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return a;
}

// Uses 8-bit format with an explicit length, so NUL bytes from `--title-hex` reach the property
// intact.
void setText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
             const std::string& text) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8,
                      static_cast<std::uint32_t>(text.size()), text.data());
}

void setAtoms(xcb_connection_t* c, xcb_window_t w, const char* property,
              const std::vector<xcb_atom_t>& values) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, property), XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(values.size()), values.data());
}

void setCardinal(xcb_connection_t* c, xcb_window_t w, const char* property, std::uint32_t v) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, property), XCB_ATOM_CARDINAL, 32, 1, &v);
}

// Changes only ASCII a-z, so "dock" becomes "DOCK" and forms "_NET_WM_WINDOW_TYPE_DOCK". Since
// atoms are always created, an unlisted type or state is sent as a new atom rather than rejected.
std::string upper(const std::string& text) {
  std::string out;
  for (char ch : text) out += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
  return out;
}

// `main` calls this before mapping, so every property is already on the window when it is mapped.
void describe(xcb_connection_t* c, xcb_window_t w, const Options& o) {
  if (o.title) {
    std::string title = *o.title;
    // Padding only lengthens the title. A title already longer than N is kept whole, and the
    // default N of 0 never changes it.
    if (title.size() < o.titleBytes) title.resize(o.titleBytes, 'x');
    setText(c, w, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), title);
  }
  if (o.latin1Title) setText(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, *o.latin1Title);
  // WM_CLASS holds instance and class, each ending in NUL, and both are set to the same name: "a"
  // becomes "a\0a\0", four bytes.
  const std::string cls = o.wmClass + '\0' + o.wmClass + '\0';
  setText(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, cls);
  if (!o.noPid) {
    // `--pid` replaces this process's own pid. The value is cut to 32 bits for the CARDINAL.
    setCardinal(c, w, "_NET_WM_PID", static_cast<std::uint32_t>(o.pid.value_or(getpid())));
  }
  setAtoms(c, w, "_NET_WM_WINDOW_TYPE",
           {atom(c, ("_NET_WM_WINDOW_TYPE_" + upper(o.type)).c_str())});
  std::vector<xcb_atom_t> states;
  for (const auto& s : o.states) states.push_back(atom(c, ("_NET_WM_STATE_" + upper(s)).c_str()));
  if (!states.empty()) setAtoms(c, w, "_NET_WM_STATE", states);
  if (o.opacity) {
    // Scales 0..1 onto the full 32-bit range: 1.0 gives 4294967295 (opaque) and 0.5 gives about
    // half of it.
    setCardinal(c, w, "_NET_WM_WINDOW_OPACITY",
                static_cast<std::uint32_t>(*o.opacity * 4294967295.0));
  }
  if (o.gtkId) setText(c, w, atom(c, "_GTK_APPLICATION_ID"), atom(c, "UTF8_STRING"), *o.gtkId);
  if (o.strutTop > 0) {
    // left, right, top, bottom, then the start and end of each side's span.
    std::uint32_t strut[12] = {0,
                               0,
                               static_cast<std::uint32_t>(o.strutTop),
                               0,
                               0,
                               0,
                               0,
                               0,
                               static_cast<std::uint32_t>(o.x),
                               static_cast<std::uint32_t>(o.x + o.width - 1),
                               0,
                               0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, strut);
  }
  // Only normal windows get WM_NORMAL_HINTS. Docks, desktops and notifications keep whatever place
  // the window manager gives them.
  if (o.type != "normal") return;
  // Ask the window manager to keep the requested position.
  std::uint32_t hints[18] = {};
  hints[0] = 1 | 4 | 8;  // USPosition, PPosition, PSize
  hints[1] = static_cast<std::uint32_t>(o.x);
  hints[2] = static_cast<std::uint32_t>(o.y);
  hints[3] = static_cast<std::uint32_t>(o.width);
  hints[4] = static_cast<std::uint32_t>(o.height);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                      32, 18, hints);
}

// Only `onSignal` sets these flags, and only the main loop clears them. `sig_atomic_t` makes the
// handler's single write well defined.
volatile sig_atomic_t wantDialog = 0;
volatile sig_atomic_t wantPopup = 0;

void onSignal(int signal) {
  if (signal == SIGUSR1) wantDialog = 1;
  if (signal == SIGUSR2) wantPopup = 1;
}

// A second window of this same process: a dialog transient for `owner`, or
// an override-redirect popup.
xcb_window_t openSecond(xcb_connection_t* c, xcb_screen_t* screen, xcb_window_t owner,
                        const Options& o, bool popup) {
  const xcb_window_t w = xcb_generate_id(c);
  // The values follow the mask's bit order: back pixel first, then override-redirect, which is on
  // only for the popup.
  const std::uint32_t values[] = {screen->black_pixel, popup ? 1u : 0u};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<std::int16_t>(o.x + 60),
                    static_cast<std::int16_t>(o.y + 60), 240, 160, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  // Always uses this process's real pid, ignoring `--pid`.
  setCardinal(c, w, "_NET_WM_PID", static_cast<std::uint32_t>(getpid()));
  const char* type = popup ? "_NET_WM_WINDOW_TYPE_POPUP_MENU" : "_NET_WM_WINDOW_TYPE_DIALOG";
  setAtoms(c, w, "_NET_WM_WINDOW_TYPE", {atom(c, type)});
  if (!popup) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32,
                        1, &owner);
  }
  // The window is mapped and flushed at once. The caller prints its id without waiting for it to
  // become viewable.
  xcb_map_window(c, w);
  xcb_flush(c);
  return w;
}

// Costs one round trip. A failed reply, such as for a window that no longer exists, counts as not
// viewable.
bool viewable(xcb_connection_t* c, xcb_window_t w) {
  auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
  const bool yes = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(a);
  return yes;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  // A null display name makes xcb use DISPLAY, which the fixture sets for the child.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "test_client: cannot connect\n");
    return 1;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t w = xcb_generate_id(c);
  // The values follow the mask's bit order: back pixel, override-redirect, event mask. Structure
  // and exposure events are selected, but only button presses are reported.
  const std::uint32_t values[] = {
      screen->white_pixel, o.overrideRedirect ? 1u : 0u,
      XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<std::int16_t>(o.x),
                    static_cast<std::int16_t>(o.y), static_cast<std::uint16_t>(o.width),
                    static_cast<std::uint16_t>(o.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  describe(c, w, o);
  if (o.map) xcb_map_window(c, w);
  xcb_flush(c);

  struct sigaction action {};
  action.sa_handler = onSignal;
  sigaction(SIGUSR1, &action, nullptr);
  sigaction(SIGUSR2, &action, nullptr);

  // An unmapped window never becomes viewable, so with `--no-map` "ready" is printed at once.
  bool ready = !o.map;
  if (ready) std::printf("ready %u\n", w);
  std::fflush(stdout);
  // Polls the X connection's socket and standard input (fd 0), so either one wakes the wait.
  pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {0, POLLIN, 0}};
  for (;;) {
    // Empties xcb's whole queue on each pass. Masking with 0x7f clears the bit that marks events
    // sent by SendEvent, so a synthetic press is reported too.
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      const int type = e->response_type & 0x7f;
      if (type == XCB_BUTTON_PRESS) {
        std::printf("click %d\n", reinterpret_cast<xcb_button_press_event_t*>(e)->detail);
      }
      std::free(e);
    }
    // A broken connection, for example a killed server, leaves the loop and prints "gone".
    if (xcb_connection_has_error(c)) break;
    // Readiness is polled on each pass rather than taken from MapNotify. The short 10 ms wait is
    // used until it holds.
    if (!ready && viewable(c, w)) {
      ready = true;
      std::printf("ready %u\n", w);
    }
    // The windows are opened here rather than in the handler, because xcb calls are not
    // async-signal-safe.
    if (wantDialog) {
      wantDialog = 0;
      std::printf("dialog %u\n", openSecond(c, screen, w, o, false));
    }
    if (wantPopup) {
      wantPopup = 0;
      std::printf("popup %u\n", openSecond(c, screen, w, o, true));
    }
    std::fflush(stdout);
    // A signal landing just before the wait is seen at the next tick.
    if (poll(fds, 2, ready ? 100 : 10) < 0) continue;
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      char buffer[64];
      // End of file, when the parent closes its end, or a read error ends the client. Any bytes
      // that arrive are discarded.
      if (read(0, buffer, sizeof buffer) <= 0) break;
    }
  }
  std::printf("gone\n");
  xcb_disconnect(c);
  return 0;
}
