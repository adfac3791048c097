// Drives the Wayland panel host directly in a private compositor
// (scripts/wayland-session) and checks what reaches the screen. One case per
// run:
//
//   wayland_panel_check CASE --window SOLID_WINDOW [--outputs N] [--expect-blur none|confirmed]
//                       [--loop poll|qt] [--scale S]
//
//   picture   panels on every output (N outputs: sway's create_output adds
//             the others): the tint laid over the desktop outside the hole,
//             the window's own pixels inside it (a hole across two outputs
//             is cut on both), then the hole follows five moves, and the
//             panels are shown at opacity 0.5, 0 and 1 again (fades)
//   click     a click inside the hole reaches the window below (sway: the
//             seat's pointer clicks the unfocused window, which gets the focus)
//   outputs   an output added and one removed while the panels are shown:
//             one screens-changed report each, panels follow
//   buffers   a burst of cut-out changes: no buffer drawn into or attached
//             while the compositor holds it, the last hole on screen, and no
//             frame asked for once nothing changes
//   lost      the compositor exits: the loss is reported once
//   blur      the blur requests (ext-background-effect taken as offering
//             blur even where the compositor cannot draw it) with the glass
//             shown, holes moving, the panels hidden, shown and closed: the
//             compositor accepts them (no protocol error ends the connection)
//
// --scale S sets sway's outputs to scale S first (2: the integer buffer
// scale; 1.5: a fractional scale through a viewport). --loop qt runs the host on the Qt program's main loop (QtMainLoop) instead
// of the poll loop. Screenshots are kept in $NIMBRA_WAYLAND_OUT. Exit status 0 when the case
// holds, 1 when not (with the reason), 2 on bad options.

#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/linux/PollMainLoop.h"
#ifdef NIMBRA_PANEL_CHECK_QT
#include <QCoreApplication>
#include <QElapsedTimer>

#include "backends/qt/QtMainLoop.h"
#endif
#include "backends/wayland/WaylandConnection.h"
#include "backends/wayland/WaylandOutputs.h"
#include "backends/wayland/WaylandPanelHost.h"
#include "overlay/CutoutShape.h"
#include "overlay/OverlayPanels.h"

namespace {

using namespace nimbra;
using namespace std::chrono_literals;

constexpr std::uint32_t kWindowColour = 0xd1167a;
constexpr RgbColor kTint{0.125, 0.25, 0.75, 0.5};

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "panel-check: FAILED: %s\n", why.c_str());
  std::exit(1);
}

void say(const std::string& what) { std::fprintf(stderr, "panel-check: %s\n", what.c_str()); }

std::string outFolder() {
  const char* out = std::getenv("NIMBRA_WAYLAND_OUT");
  return out ? out : "/tmp";
}

// A tool of the session (scripts/wayland-session), its output returned.
std::optional<std::string> tool(const std::string& words) {
  const char* t = std::getenv("NIMBRA_WAYLAND_TOOL");
  if (!t) fail("not inside a wayland-session");
  const std::string command = std::string("'") + t + "' " + words;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return std::nullopt;
  std::string text;
  char chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0) text.append(chunk, n);
  if (pclose(p) != 0) return std::nullopt;
  return text;
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return static_cast<std::uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  }
};

Picture shot(const std::string& name) {
  const std::string path = outFolder() + "/" + name + ".png";
  if (!tool("shot '" + path + "'")) fail("no screenshot " + name);
  png_image png = {};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) fail("cannot read " + path);
  png.format = PNG_FORMAT_RGB;
  Picture p;
  p.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, p.rgb.data(), 0, nullptr)) fail("cannot decode " + path);
  p.width = static_cast<int>(png.width);
  p.height = static_cast<int>(png.height);
  return p;
}

int channel(std::uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xFF); }

// The tint laid over a desktop pixel, as the compositor blends it, with the
// panel at `opacity`.
std::uint32_t tinted(std::uint32_t below, double opacity = 1) {
  std::uint32_t out = 0;
  const double tint[3] = {kTint.red, kTint.green, kTint.blue};
  const double alpha = kTint.alpha * opacity;
  for (int i = 0; i < 3; ++i) {
    const int shift = 16 - 8 * i;
    const double v = tint[i] * alpha * 255 + channel(below, shift) * (1 - alpha);
    out |= static_cast<std::uint32_t>(std::lround(v)) << shift;
  }
  return out;
}

bool near(std::uint32_t a, std::uint32_t b, int tolerance = 4) {
  for (int shift : {16, 8, 0}) {
    if (std::abs(channel(a, shift) - channel(b, shift)) > tolerance) return false;
  }
  return true;
}

std::string hex(std::uint32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "%06x", c & 0xFFFFFF);
  return text;
}

struct Child {
  pid_t pid = -1;
  ~Child() {
    if (pid <= 0) return;
    // A window that does not end on SIGTERM fails the check's clean-up
    // quickly instead of hanging the test until its time-out.
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) return;
      usleep(20000);
    }
    std::fprintf(stderr, "panel-check: the window %d ignored SIGTERM\n", static_cast<int>(pid));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

// Starts the solid window and waits for its "mapped" line.
std::unique_ptr<Child> startWindow(const std::string& program, const std::string& title,
                                   std::uint32_t colour) {
  int fds[2];
  if (pipe(fds) != 0) fail("pipe");
  auto child = std::make_unique<Child>();
  child->pid = fork();
  if (child->pid == 0) {
    dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    const std::string c = hex(colour);
    execl(program.c_str(), program.c_str(), "--colour", c.c_str(), "--title", title.c_str(),
          "--app-id", title.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(fds[1]);
  FILE* in = fdopen(fds[0], "r");
  char line[256] = {};
  if (!std::fgets(line, sizeof line, in)) fail("the window " + title + " was not mapped");
  std::fclose(in);
  say(std::string("window ") + title + ": " + line);
  return child;
}

// The main loop the host runs on, and a way to turn it for a while.
struct Loop {
  virtual ~Loop() = default;
  virtual MainLoop& main() = 0;
  virtual void runFor(std::chrono::milliseconds d) = 0;
};

struct PollLoop final : Loop {
  linux_backend::PollMainLoop loop;
  MainLoop& main() override { return loop; }
  void runFor(std::chrono::milliseconds d) override { loop.runFor(d); }
};

#ifdef NIMBRA_PANEL_CHECK_QT
struct QtLoop final : Loop {
  int argc = 1;
  char name[16] = "panel-check";
  char* argv[2] = {name, nullptr};
  QCoreApplication app{argc, argv};
  qt::QtMainLoop loop;
  MainLoop& main() override { return loop; }
  void runFor(std::chrono::milliseconds d) override {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < d.count()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                      static_cast<int>(d.count() - timer.elapsed()));
    }
  }
};
#endif

bool useQtLoop = false;
double outputScale = 1;

std::unique_ptr<Loop> makeLoop() {
#ifdef NIMBRA_PANEL_CHECK_QT
  if (useQtLoop) return std::make_unique<QtLoop>();
#endif
  if (useQtLoop) fail("this build has no Qt loop");
  return std::make_unique<PollLoop>();
}

struct LoopRef {
  std::unique_ptr<Loop> owner = makeLoop();
  void runFor(std::chrono::milliseconds d) { owner->runFor(d); }
  operator MainLoop&() { return owner->main(); }
};

struct Rig {
  LoopRef loop;
  std::unique_ptr<wayland::WaylandConnection> conn;
  std::unique_ptr<wayland::WaylandOutputs> outputs;
  std::unique_ptr<wayland::WaylandPanelHost> host;
  std::vector<std::unique_ptr<Panel>> panels;
  std::vector<Rect> frames;
  Connection screensWatch;
  int screensChanged = 0;
  int losses = 0;
  std::string lossReason;

  Rig() {
    auto opened = wayland::WaylandConnection::open();
    if (!opened) fail(opened.error());
    conn = std::move(*opened);
    outputs = std::make_unique<wayland::WaylandOutputs>(*conn, loop);
    const char* resources = std::getenv("NIMBRA_RESOURCES");
    host = std::make_unique<wayland::WaylandPanelHost>(*conn, *outputs, loop,
                                                       resources ? resources : "resources");
    conn->onLost([this](const std::string& reason) {
      ++losses;
      lossReason = reason;
    });
    conn->attach(loop);
    screensWatch = outputs->onChanged([this] { ++screensChanged; });
    if (!waitFor([&] { return !outputs->screens().empty(); }, 5s)) fail("no output described");
    screensChanged = 0;
  }

  bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      loop.runFor(10ms);
    }
    return true;
  }

  // Every committed frame shown, then a moment for the picture to settle.
  void settle() {
    const auto& s = host->statistics();
    if (!waitFor([&] { return s.framesDone >= s.commits && s.commits > 0; }, 5s)) {
      fail("the compositor did not show the panels' frames (" + std::to_string(s.framesDone) +
           " of " + std::to_string(s.commits) + ")");
    }
    loop.runFor(150ms);
  }

  void showPanels() {
    panels.clear();
    frames.clear();
    BackdropLayers layers;
    layers.tint = {false, kTint};
    for (const Screen& screen : outputs->screens()) {
      auto panel = host->createPanel(compatibilityPanelSpec(screen.frame));
      panel->applyStyle(layers);
      panel->orderFront();
      if (!panel->isVisible()) fail("a panel did not show");
      frames.push_back(screen.frame);
      panels.push_back(std::move(panel));
    }
  }

  void cut(const std::vector<Rect>& regions) {
    for (std::size_t i = 0; i < panels.size(); ++i) {
      std::vector<Rect> local;
      for (const Rect& r : regions) local.push_back(regionInPanel(r, frames[i]));
      const Rect bounds{0, 0, frames[i].width, frames[i].height};
      if (auto cutout = cutoutFor(bounds, local)) panels[i]->setCutout(*cutout);
    }
  }

  // Screen space to the screenshot's pixels (the layout's top-left corner
  // is the picture's, at scale 1).
  std::pair<int, int> pixel(double x, double y) const {
    const auto all = outputs->geometries();
    double left = 0, top = 0;
    for (const auto& g : all) {
      left = std::min(left, g.logical.x);
      top = std::min(top, g.logical.y);
    }
    const auto order = wayland::screenOrder(all);
    const Rect& primary = all[order.front()].logical;
    return {static_cast<int>(std::floor((x + primary.x - left) * outputScale)),
            static_cast<int>(std::floor((primary.maxY() - y - top) * outputScale))};
  }
};

struct Options {
  std::string kase;
  std::string window;
  int outputs = 1;
  std::string expectBlur;
};

// Compares a picture with the reference: inside the hole (a margin in from
// its edge, away from the corners) the desktop as it was; elsewhere on the
// grid (the margin away from the hole) the tint over it.
void checkHole(const Rig& rig, const Picture& reference, const Picture& picture,
               const std::vector<Rect>& holes, const std::string& what, double opacity = 1) {
  constexpr double margin = 12;
  int inside = 0, outside = 0;
  for (const Rect& screen : rig.frames) {
    for (double fy = 0.03; fy < 1; fy += 0.0625) {
      for (double fx = 0.03; fx < 1; fx += 0.0625) {
        const double x = screen.x + fx * screen.width;
        const double y = screen.y + fy * screen.height;
        bool in = false, nearEdge = false;
        for (const Rect& h : holes) {
          const bool within = x >= h.x && x < h.maxX() && y >= h.y && y < h.maxY();
          const bool deep = x >= h.x + margin && x < h.maxX() - margin && y >= h.y + margin &&
                            y < h.maxY() - margin;
          in = in || deep;
          nearEdge = nearEdge || (within && !deep) ||
                     (x >= h.x - margin && x < h.maxX() + margin && y >= h.y - margin &&
                      y < h.maxY() + margin && !within);
        }
        if (nearEdge) continue;
        const auto [px, py] = rig.pixel(x, y);
        const std::uint32_t was = reference.at(px, py);
        const std::uint32_t now = picture.at(px, py);
        const std::uint32_t want = in ? was : tinted(was, opacity);
        if (!near(now, want)) {
          fail(what + ": at " + std::to_string(px) + "," + std::to_string(py) +
               (in ? " (inside the hole) " : " (outside the hole) ") + hex(now) + ", expected " +
               hex(want) + " (desktop " + hex(was) + ")");
        }
        ++(in ? inside : outside);
      }
    }
  }
  if (inside == 0 || outside == 0) fail(what + ": the grid missed the hole or its surroundings");
  say(what + ": " + std::to_string(inside) + " points inside the hole, " +
      std::to_string(outside) + " outside, as expected");
}

void addOutputs(int count) {
  for (int i = 1; i < count; ++i) {
    if (!tool("run swaymsg create_output")) fail("swaymsg create_output failed");
  }
}

int picture(const Options& o) {
  addOutputs(o.outputs);
  if (outputScale != 1 && !tool("run swaymsg output '*' scale " + std::to_string(outputScale))) {
    fail("sway did not take the scale");
  }
  Child* keep = nullptr;
  auto window = startWindow(o.window, "panel-check", kWindowColour);
  keep = window.get();
  static_cast<void>(keep);
  Rig rig;
  if (static_cast<int>(rig.outputs->screens().size()) != o.outputs) {
    fail("expected " + std::to_string(o.outputs) + " outputs, the compositor describes " +
         std::to_string(rig.outputs->screens().size()));
  }
  const PanelCapabilities caps = rig.host->capabilities();
  say(std::string("capabilities: translucent ") + (caps.translucent ? "yes" : "no") +
      ", blur " + (caps.blur == BlurSupport::confirmed ? "confirmed" : "none") +
      ", orders below windows " + (caps.ordersBelowWindows ? "yes" : "no"));
  if (caps.ordersBelowWindows) fail("layer-shell panels cannot be ordered below a window");
  if (!o.expectBlur.empty() &&
      o.expectBlur != (caps.blur == BlurSupport::confirmed ? "confirmed" : "none")) {
    fail("blur should be " + o.expectBlur);
  }
  rig.loop.runFor(300ms);
  const Picture reference = shot("reference");
  rig.showPanels();
  // A hole of the primary screen, and with two outputs one across both.
  const Rect primary = rig.frames.front();
  // Sizes follow the output, which a scale makes smaller.
  const double w = primary.width, h = primary.height;
  std::vector<Rect> holes{Rect{primary.x + 0.15 * w, primary.y + 0.2 * h, 0.33 * w, 0.42 * h}};
  if (rig.frames.size() > 1) {
    const Rect& second = rig.frames[1];
    const double edge = second.x > primary.x ? second.x : primary.x;
    holes.push_back(Rect{edge - 0.12 * w, primary.y + 0.08 * h, 0.24 * w, 0.11 * h});
  }
  rig.cut(holes);
  rig.settle();
  checkHole(rig, reference, shot("hole"), holes, "hole");
  // Five moves; each picture shows the hole where it now is and the tint
  // where it was.
  for (int move = 1; move <= 5; ++move) {
    holes[0].x += 0.07 * w;
    holes[0].y += (move % 2 ? 0.08 : -0.055) * h;
    rig.cut(holes);
    rig.settle();
    checkHole(rig, reference, shot("move-" + std::to_string(move)), holes,
              "move " + std::to_string(move));
  }
  const auto& s = rig.host->statistics();
  say("frames: " + std::to_string(s.commits) + " commits, " + std::to_string(s.fullRepaints) +
      " full repaints, " + std::to_string(s.bandRepaints) + " band repaints");
  if (s.bandRepaints == 0) fail("a moved hole repainted whole panels");
  // A fade repaints the panels at stepped opacity: half the tint at half,
  // none at 0, all of it again at 1.
  for (const double opacity : {0.5, 0.0, 1.0}) {
    for (auto& panel : rig.panels) panel->setOpacity(opacity);
    rig.settle();
    const std::string name = "opacity-" + std::to_string(static_cast<int>(opacity * 100));
    checkHole(rig, reference, shot(name), holes, name, opacity);
  }
  // The buffers are drawn at the output's pixels, not blown up.
  const int expected = static_cast<int>(std::lround(rig.frames.back().width * outputScale));
  say("last buffer " + std::to_string(s.lastBufferWidth) + "x" + std::to_string(s.lastBufferHeight));
  if (std::abs(s.lastBufferWidth - expected) > 1) {
    fail("the buffer is " + std::to_string(s.lastBufferWidth) + " pixels wide, the output " +
         std::to_string(expected));
  }
  return 0;
}

// The window's id and focus from sway's tree.
struct SwayWindow {
  Rect rect;
  bool focused = false;
};

std::optional<SwayWindow> swayWindow(const std::string& appId) {
  const auto text = tool("run swaymsg -t get_tree");
  if (!text) return std::nullopt;
  std::optional<SwayWindow> found;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
    if (node.value("app_id", nlohmann::json()).is_string() && node["app_id"] == appId) {
      const auto& r = node["rect"];
      found = SwayWindow{Rect{r["x"].get<double>(), r["y"].get<double>(), r["width"].get<double>(),
                              r["height"].get<double>()},
                         node.value("focused", false)};
    }
    for (const char* key : {"nodes", "floating_nodes"}) {
      if (node.contains(key)) {
        for (const auto& child : node[key]) walk(child);
      }
    }
  };
  walk(nlohmann::json::parse(*text));
  return found;
}

int click(const Options& o) {
  auto left = startWindow(o.window, "panel-check-left", 0x30a050);
  auto right = startWindow(o.window, "panel-check-right", kWindowColour);
  Rig rig;
  rig.loop.runFor(300ms);
  auto target = swayWindow("panel-check-left");
  if (!target) fail("the left window is not in sway's tree");
  if (target->focused) fail("the left window has the focus before the click");
  // sway's layout space is the screenshot's: the primary output at 0,0.
  const Rect& l = target->rect;
  const Rect primary = rig.outputs->geometries()[wayland::screenOrder(rig.outputs->geometries())[0]].logical;
  const Rect hole = wayland::toScreenSpace(Rect{l.x + 40, l.y + 40, l.width - 80, l.height - 80}, primary);
  rig.showPanels();
  rig.cut({hole});
  rig.settle();
  shot("before-click");
  const int cx = static_cast<int>(l.x + l.width / 2);
  const int cy = static_cast<int>(l.y + l.height / 2);
  if (!tool("run swaymsg seat - cursor set " + std::to_string(cx) + " " + std::to_string(cy)) ||
      !tool("run swaymsg seat - cursor press button1") ||
      !tool("run swaymsg seat - cursor release button1")) {
    fail("sway's seat did not click");
  }
  rig.loop.runFor(200ms);
  target = swayWindow("panel-check-left");
  if (!target || !target->focused) fail("the click inside the hole did not reach the window below");
  say("the click inside the hole focused the window below");
  return 0;
}

int outputsCase(const Options& o) {
  auto window = startWindow(o.window, "panel-check", kWindowColour);
  Rig rig;
  rig.showPanels();
  rig.settle();
  if (!tool("run swaymsg create_output")) fail("swaymsg create_output failed");
  if (!rig.waitFor([&] { return rig.outputs->screens().size() == 2; }, 5s)) {
    fail("the added output was not seen");
  }
  rig.loop.runFor(100ms);
  if (rig.screensChanged != 1) {
    fail("an added output gave " + std::to_string(rig.screensChanged) + " screens-changed reports");
  }
  const auto added = rig.outputs->geometries().back();
  say("added " + added.name);
  rig.showPanels();  // as the core does on screens-changed
  rig.settle();
  if (rig.panels.size() != 2 || !rig.panels[1]->isVisible()) fail("no panel on the added output");
  const Picture two = shot("two-outputs");
  const auto [px, py] = rig.pixel(rig.frames[1].x + 100, rig.frames[1].y + 100);
  const std::uint32_t onSecond = two.at(px, py);
  if (near(onSecond, 0) || near(onSecond, 0xFFFFFF)) {
    fail("the added output shows no tint (" + hex(onSecond) + " at " + std::to_string(px) + "," +
         std::to_string(py) + ")");
  }
  rig.screensChanged = 0;
  if (!tool("run swaymsg output " + added.name + " unplug")) fail("cannot unplug " + added.name);
  if (!rig.waitFor([&] { return rig.outputs->screens().size() == 1; }, 5s)) {
    fail("the removed output was not seen");
  }
  rig.waitFor([&] { return !rig.panels[1]->isVisible(); }, 2s);
  rig.loop.runFor(100ms);
  if (rig.screensChanged != 1) {
    fail("a removed output gave " + std::to_string(rig.screensChanged) + " screens-changed reports");
  }
  if (rig.panels[1]->isVisible()) fail("the removed output's panel still counts as visible");
  if (!rig.panels[0]->isVisible()) fail("the remaining panel was hidden");
  say("outputs added and removed: one report each, panels follow");
  return 0;
}

int buffers(const Options& o) {
  auto window = startWindow(o.window, "panel-check", kWindowColour);
  Rig rig;
  rig.loop.runFor(300ms);
  const Picture reference = shot("reference");
  rig.showPanels();
  Rect hole{100, 100, 300, 200};
  // A change on every turn of the loop, faster than frames come back.
  for (int i = 0; i < 60; ++i) {
    hole.x += 7;
    hole.y += (i % 2) ? 5 : -3;
    rig.cut({hole});
    rig.loop.runFor(1ms);
  }
  rig.settle();
  const auto& s = rig.host->statistics();
  say("commits " + std::to_string(s.commits) + ", frames done " + std::to_string(s.framesDone) +
      ", buffers made " + std::to_string(s.buffersMade) + ", released " +
      std::to_string(s.releases) + ", waits for a buffer " + std::to_string(s.waitsForRelease) +
      ", attached while held " + std::to_string(s.reusedBeforeRelease));
  if (s.reusedBeforeRelease != 0) fail("a buffer was attached while the compositor held it");
  if (s.buffersMade > 3 * rig.panels.size()) fail("more than three buffers per panel");
  if (s.releases == 0) fail("the compositor never released a buffer");
  checkHole(rig, reference, shot("last-hole"), {hole}, "last hole");
  const auto commits = s.commits;
  rig.loop.runFor(1s);
  if (s.commits != commits) fail("frames were committed while nothing changed");
  return 0;
}

int blur(const Options& o) {
  auto window = startWindow(o.window, "panel-check", kWindowColour);
  Rig rig;
  if (!rig.conn->globals().backgroundEffect) fail("the compositor offers no ext_background_effect_manager_v1");
  int capabilityReports = 0;
  rig.host->onCapabilitiesChanged([&] { ++capabilityReports; });
  rig.conn->assumeBlurOffered();
  if (!rig.waitFor([&] { return capabilityReports > 0; }, 2s)) fail("no capabilities-changed report");
  if (rig.host->capabilities().blur != BlurSupport::confirmed) fail("blur not confirmed");
  rig.showPanels();
  BackdropLayers glass;
  glass.glass = {false, 0.8, GlassMaterial::hudWindow, std::nullopt};
  glass.tint = {false, kTint};
  for (auto& p : rig.panels) p->applyStyle(glass);
  Rect hole{100, 100, 300, 200};
  for (int i = 0; i < 5; ++i) {
    hole.x += 40;
    rig.cut({hole});
    rig.settle();
  }
  shot("glass");
  BackdropLayers noGlass;
  noGlass.tint = {false, kTint};
  for (auto& p : rig.panels) p->applyStyle(noGlass);
  rig.settle();
  for (auto& p : rig.panels) p->orderOut();
  rig.loop.runFor(100ms);
  for (auto& p : rig.panels) {
    p->applyStyle(glass);
    p->orderFront();
  }
  rig.cut({hole});
  rig.settle();
  rig.panels.clear();
  if (!rig.conn->roundtrip() || rig.losses > 0) fail("the compositor refused the blur requests: " + rig.lossReason);
  say("blur requests accepted");
  return 0;
}

int lost(const Options& o) {
  auto window = startWindow(o.window, "panel-check", kWindowColour);
  Rig rig;
  rig.showPanels();
  rig.cut({Rect{100, 100, 300, 200}});
  rig.settle();
  tool("run swaymsg exit");  // its answer may be lost with it
  if (!rig.waitFor([&] { return rig.losses > 0; }, 5s)) fail("the loss was not reported");
  say("reported: " + rig.lossReason);
  // Work after the loss does nothing and reports nothing again.
  rig.cut({Rect{200, 100, 300, 200}});
  auto late = rig.host->createPanel(compatibilityPanelSpec(Rect{0, 0, 1280, 720}));
  late->orderFront();
  rig.panels.clear();
  rig.loop.runFor(500ms);
  if (rig.losses != 1) fail("the loss was reported " + std::to_string(rig.losses) + " times");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--window" && i + 1 < argc) {
      o.window = argv[++i];
    } else if (arg == "--outputs" && i + 1 < argc) {
      o.outputs = std::atoi(argv[++i]);
    } else if (arg == "--scale" && i + 1 < argc) {
      outputScale = std::atof(argv[++i]);
    } else if (arg == "--loop" && i + 1 < argc) {
      useQtLoop = std::string_view(argv[++i]) == "qt";
    } else if (arg == "--expect-blur" && i + 1 < argc) {
      o.expectBlur = argv[++i];
    } else if (o.kase.empty() && arg.substr(0, 2) != "--") {
      o.kase = arg;
    } else {
      o.kase.clear();
      break;
    }
  }
  if (o.kase.empty() || o.window.empty() || o.outputs < 1) {
    std::fprintf(stderr,
                 "usage: %s picture|click|outputs|buffers|lost --window SOLID_WINDOW "
                 "[--outputs N] [--expect-blur none|confirmed] [--loop poll|qt] [--scale S]\n",
                 argv[0]);
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  if (o.kase == "picture") return picture(o);
  if (o.kase == "click") return click(o);
  if (o.kase == "outputs") return outputsCase(o);
  if (o.kase == "buffers") return buffers(o);
  if (o.kase == "lost") return lost(o);
  if (o.kase == "blur") return blur(o);
  std::fprintf(stderr, "unknown case %s\n", o.kase.c_str());
  return 2;
}
