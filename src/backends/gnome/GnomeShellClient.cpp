/*
 * Talks to the program's GNOME Shell extension over the session bus. open() subscribes to the
 * extension's signals, registers, checks the protocol version and reads the first window list.
 * From then on, signals replace the cached windows or emit changed, shortcutPressed,
 * panelRequested or released. Requests to the shell go out through send() without waiting, and
 * each pending call's slot is kept until its reply arrives. release() emits released at most once.
 */
#include "backends/gnome/GnomeShellClient.h"

#include <cstdio>

namespace nimbra::gnome {

namespace {

constexpr const char* kShell = "org.gnome.Shell";
constexpr const char* kPath = "/com/brisval/Nimbra";
constexpr const char* kInterface = "com.brisval.Nimbra.Shell1";
// Register must answer exactly this number, or open() fails and asks for a reinstall.
constexpr std::uint32_t kVersion = 1;
// As long as the bus waits by default: at login the shell is busy starting.
constexpr Duration kStartTimeout = std::chrono::seconds(25);

// Every call and signal here uses the same service, path and interface; only the member differs.
dbus::Target target(const char* member) { return dbus::Target{kShell, kPath, kInterface, member}; }

// The sd-bus status `r` as a message, when it failed.
std::expected<void, std::string> check(int r, const char* what) {
  // Non-negative sd-bus results are success; a negative one is an errno, turned into text that
  // names the step.
  if (r >= 0) return {};
  return std::unexpected(dbus::systemError(what, r).describe());
}

std::expected<ShellWindow, std::string> readWindow(sd_bus_message* m) {
  ShellWindow w;
  const char* title = nullptr;
  const char* wmClass = nullptr;
  const char* appId = nullptr;
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  int minimised = 0;
  // One window tuple holds the id, title, pid, class, app id, x, y, width, height and the
  // minimised flag; the coordinates arrive as 32-bit ints and are widened to doubles.
  const int r = sd_bus_message_read(m, "(tsussiiiib)", &w.id, &title, &w.pid, &wmClass, &appId, &x, &y,
                                    &width, &height, &minimised);
  if (auto ok = check(r, "cannot read a window"); !ok) return std::unexpected(ok.error());
  w.title = title;
  w.wmClass = wmClass;
  w.appId = appId;
  w.frame = Rect{static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
                 static_cast<double>(height)};
  w.minimised = minimised != 0;
  return w;
}

std::expected<void, std::string> skipLeading(sd_bus_message* m, const char* skip) {
  // An empty skip signature means the window array comes first, as in GetWindows; WindowsChanged
  // passes "u" to step over its leading flags.
  if (*skip == '\0') return {};
  return check(sd_bus_message_skip(m, skip), "cannot read the change report");
}

int appendRects(sd_bus_message* m, const std::vector<Rect>& rects) {
  // Writes an a(iiii) array, casting each rectangle's doubles to int32, which truncates fractions.
  // The first failure stops appending and is returned without closing the container.
  int r = sd_bus_message_open_container(m, 'a', "(iiii)");
  for (const auto& c : rects) {
    if (r < 0) break;
    r = sd_bus_message_append(m, "(iiii)", static_cast<std::int32_t>(c.x), static_cast<std::int32_t>(c.y),
                              static_cast<std::int32_t>(c.width), static_cast<std::int32_t>(c.height));
  }
  return r < 0 ? r : sd_bus_message_close_container(m);
}

int appendStyle(sd_bus_message* m, const GnomeStyle& s) {
  // The leading 5 is the number of dictionary entries that follow; adding a key means raising it.
  return sd_bus_message_append(m, "a{sv}", 5, "tint", "u", s.tint, "mist", "u", s.mist, "grain", "d", s.grain,
                               "blur", "b", static_cast<int>(s.blur), "blur-radius", "d", s.blurRadius);
}

}  // namespace

std::expected<ShellWindows, std::string> readWindows(const dbus::Message& message, const char* skip) {
  sd_bus_message* m = message.get();
  // Rewinds to the start, so the same message can be read again, as the WindowsChanged handler
  // does after reading the windows.
  if (auto ok = check(sd_bus_message_rewind(m, 1), "cannot read the windows"); !ok)
    return std::unexpected(ok.error());
  if (auto ok = skipLeading(m, skip); !ok) return std::unexpected(ok.error());
  ShellWindows out;
  int r = sd_bus_message_enter_container(m, 'a', "(tsussiiiib)");
  if (auto ok = check(r, "the windows are not a(tsussiiiib)"); !ok) return std::unexpected(ok.error());
  // at_end returns 0 while elements remain, a positive value at the end and a negative one on
  // error; an error skips the exit and the focus read and is reported by the check below.
  while ((r = sd_bus_message_at_end(m, 0)) == 0) {
    auto w = readWindow(m);
    if (!w) return std::unexpected(w.error());
    out.bottomToTop.push_back(std::move(*w));
  }
  if (r >= 0) r = sd_bus_message_exit_container(m);
  // The focus window id follows the array.
  if (r >= 0) r = sd_bus_message_read(m, "t", &out.focus);
  if (auto ok = check(r, "cannot read the focus window"); !ok) return std::unexpected(ok.error());
  return out;
}

std::expected<std::unique_ptr<GnomeShellClient>, std::string> GnomeShellClient::open(dbus::Connection& bus) {
  std::unique_ptr<GnomeShellClient> client(new GnomeShellClient(bus));
  // Subscribed first: a change between the list and the subscription is not lost.
  if (auto ok = client->subscribe(); !ok) return std::unexpected(ok.error());
  auto registered = bus.callAndWait(target("Register"), kStartTimeout);
  if (!registered) return std::unexpected("the GNOME Shell extension refused us: " + registered.error().describe());
  // A missing or mismatched version fails open() with a reinstall message.
  auto version = registered->readOne<std::uint32_t>();
  if (!version || *version != kVersion) {
    return std::unexpected("the GNOME Shell extension is of another version than the program (reinstall the "
                           "program, then log out and in again)");
  }
  // The first list comes from GetWindows; later ones come from WindowsChanged.
  auto listed = bus.callAndWait(target("GetWindows"), kStartTimeout);
  if (!listed) return std::unexpected("the GNOME Shell extension lists no windows: " + listed.error().describe());
  auto windows = readWindows(*listed);
  if (!windows) return std::unexpected(windows.error());
  client->windows_ = std::move(*windows);
  return client;
}

GnomeShellClient::~GnomeShellClient() = default;

std::expected<void, std::string> GnomeShellClient::subscribe() {
  const auto on = [this](const char* member, dbus::SignalHandler handler) -> std::expected<void, std::string> {
    auto slot = bus_.subscribe(dbus::SignalMatch{kShell, kPath, kInterface, member, ""}, std::move(handler));
    if (!slot) return std::unexpected(slot.error().describe());
    subscriptions_.push_back(std::move(*slot));
    return {};
  };
  std::expected<void, std::string> ok = on("WindowsChanged", [this](const dbus::Message& m) {
    // A WindowsChanged report carries flags, then the windows and the focus. The windows are read
    // past the flags first, then the message is rewound to read the flags.
    auto what = m.get() != nullptr ? readWindows(m, "u") : std::unexpected(std::string("empty"));
    std::uint32_t flags = 0;
    // A report whose windows or flags cannot be read is logged and dropped, keeping the previous
    // windows and emitting nothing.
    if (!what || sd_bus_message_rewind(m.get(), 1) < 0 || sd_bus_message_read(m.get(), "u", &flags) < 0) {
      std::fprintf(stderr, "GNOME Shell: an unreadable window report: %s\n",
                   what ? "no flags" : what.error().c_str());
      return;
    }
    // The cache is replaced before emitting, so listeners that read windows() see the new list.
    windows_ = std::move(*what);
    changed.emit(flags);
  });
  if (ok) ok = on("ShortcutPressed", [this](const dbus::Message&) { shortcutPressed.emit(); });
  if (ok) {
    ok = on("PanelRequested", [this](const dbus::Message& m) {
      auto at = m.read<std::int32_t, std::int32_t, std::int32_t, std::int32_t>();
      // A rectangle that cannot be read as four int32s is ignored.
      if (!at) return;
      const auto& [x, y, width, height] = *at;
      panelRequested.emit(Rect{static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
                               static_cast<double>(height)});
    });
  }
  if (ok) ok = on("Released", [this](const dbus::Message&) { release(); });
  if (!ok) return ok;
  // The shell gone (or restarted: a new shell has no registration of ours).
  auto watch = bus_.watchNameOwner(kShell, [this](const std::string& owner) {
    // The first owner seen is only recorded; any later owner different from the recorded one
    // releases the client.
    if (!shellOwner_.empty() && owner != shellOwner_) release();
    shellOwner_ = owner;
  });
  if (!watch) return std::unexpected(watch.error().describe());
  subscriptions_.push_back(std::move(*watch));
  return {};
}

void GnomeShellClient::release() {
  // Both the Released signal and a new shell owner can trigger this, and released is emitted only
  // the first time.
  if (released_) return;
  released_ = true;
  released.emit();
}

std::vector<ShellMonitor> GnomeShellClient::monitors() {
  // A blocking call; any failure yields an empty list rather than an error.
  auto reply = bus_.callAndWait(target("GetMonitors"), kStartTimeout);
  if (!reply) return {};
  sd_bus_message* m = reply->get();
  std::vector<ShellMonitor> out;
  if (sd_bus_message_enter_container(m, 'a', "(iiiiiiii)") < 0) return {};
  std::int32_t v[8] = {};
  // Each entry is read as two rectangles of four ints; a read returns 0 at the end of the array,
  // which ends the loop.
  while (sd_bus_message_read(m, "(iiiiiiii)", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]) > 0) {
    const auto d = [&](int i) { return static_cast<double>(v[i]); };
    out.push_back(ShellMonitor{Rect{d(0), d(1), d(2), d(3)}, Rect{d(4), d(5), d(6), d(7)}});
  }
  return out;
}

void GnomeShellClient::send(const char* member, const std::function<int(sd_bus_message*)>& write) {
  sd_bus_message* m = nullptr;
  int r = sd_bus_message_new_method_call(bus_.raw(), &m, kShell, kPath, kInterface, member);
  if (r >= 0) r = write(m);
  // A message that could not be built or filled is logged and freed, and nothing is sent.
  if (r < 0) {
    std::fprintf(stderr, "GNOME Shell: cannot write %s: %s\n", member,
                 dbus::systemError("", r).describe().c_str());
    sd_bus_message_unref(m);
    return;
  }
  // Each call gets its own key, so its reply handler erases exactly its own slot from pending_.
  const auto key = nextCall_++;
  auto slot = bus_.attach(
      [&](sd_bus_slot** s, sd_bus_message_handler_t callback, void* userdata) {
        return sd_bus_call_async(bus_.raw(), s, m, callback, userdata, 0);
      },
      [this, key, member](sd_bus_message* reply) {
        // Errors from the shell are only logged; the caller never hears of them.
        if (const auto error = dbus::Message(reply).error())
          std::fprintf(stderr, "GNOME Shell: %s refused: %s\n", member, error->describe().c_str());
        pending_.erase(key);
        return 0;
      },
      member);
  // The local reference is released whether or not the call was queued.
  sd_bus_message_unref(m);
  if (slot) pending_.emplace(key, std::move(*slot));
}

void GnomeShellClient::activate(std::uint64_t window) {
  send("Activate", [window](sd_bus_message* m) { return sd_bus_message_append(m, "t", window); });
}

void GnomeShellClient::showBackdrop(std::uint64_t window, BackdropMode mode, const GnomeStyle& style,
                                    const std::vector<Rect>& cutouts) {
  // The mode travels as a string name, not a number.
  const char* name = mode == BackdropMode::stationary ? "stationary" : "compatibility";
  send("ShowBackdrop", [&](sd_bus_message* m) {
    // Wire order: window id, mode name, style dictionary, then the cutout array.
    int r = sd_bus_message_append(m, "ts", window, name);
    if (r >= 0) r = appendStyle(m, style);
    return r < 0 ? r : appendRects(m, cutouts);
  });
}

void GnomeShellClient::restyleBackdrop(const GnomeStyle& style) {
  send("RestyleBackdrop", [&](sd_bus_message* m) { return appendStyle(m, style); });
}

void GnomeShellClient::hideBackdrop() {
  // HideBackdrop takes no arguments, so the writer adds nothing.
  send("HideBackdrop", [](sd_bus_message*) { return 0; });
}

void GnomeShellClient::setShortcut(const std::vector<std::string>& accelerators) {
  // An empty list clears the shortcut, which is how GnomeHotkeys unregisters.
  send("SetShortcut", [&](sd_bus_message* m) { return dbus::wire::append(m, accelerators); });
}

void GnomeShellClient::setPanelButton(bool visible) {
  send("SetPanelButton", [visible](sd_bus_message* m) { return sd_bus_message_append(m, "b", static_cast<int>(visible)); });
}

void GnomeShellClient::placeWindow(const std::string& title, int x, int y, bool frameless) {
  send("PlaceWindow", [&](sd_bus_message* m) {
    // Windows are addressed by title, and x and y are narrowed to int32.
    return sd_bus_message_append(m, "siib", title.c_str(), static_cast<std::int32_t>(x),
                                 static_cast<std::int32_t>(y), static_cast<int>(frameless));
  });
}

void GnomeShellClient::raiseWindow(const std::string& title) {
  send("RaiseWindow", [&](sd_bus_message* m) { return sd_bus_message_append(m, "s", title.c_str()); });
}

}  // namespace nimbra::gnome
