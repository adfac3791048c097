/*
 * Simulates a desktop for tests: it keeps applications, a front-to-back list of windows that
 * includes the program's own panels, screens and the frontmost application, and answers
 * WindowServer, PanelHost and Workspace queries from that state. Panels are handed out as SimPanel
 * handles that forward every call back to the desktop by window number. Events are never delivered
 * inline: emit posts them to the main loop, and window-manager changes can be deferred by a
 * scheduled task. Every public method takes one recursive mutex, so methods that call one another
 * while holding it do not deadlock.
 */
#include "backends/sim/SimDesktop.h"

#include <algorithm>

namespace nimbra::sim {

using Lock = std::lock_guard<std::recursive_mutex>;

// A handle that knows only its window number; every call first checks the weak token from the
// desktop's Liveness, so once that token has expired the calls do nothing and queries answer false
// or an empty Rect.
class SimDesktop::SimPanel final : public Panel {
 public:
  SimPanel(SimDesktop& d, WindowNumber n, std::weak_ptr<const void> alive)
      : d_(d), n_(n), alive_(std::move(alive)) {}
  // Dropping the handle closes the panel. panelClose ignores a panel that is already closed, so an
  // earlier explicit close() followed by destruction is harmless.
  ~SimPanel() override { close(); }

  bool orderBelow(WindowNumber anchor) override { return live() && d_.panelOrderBelow(n_, anchor); }
  void orderFront() override {
    if (live()) d_.panelOrderFront(n_);
  }
  void orderOut() override {
    if (live()) d_.panelOrderOut(n_);
  }
  void close() override {
    if (live()) d_.panelClose(n_);
  }
  bool isVisible() const override { return live() && d_.panelVisible(n_); }
  WindowNumber windowNumber() const override { return n_; }
  Rect frame() const override { return live() ? d_.panelFrame(n_) : Rect{}; }
  void applyStyle(const BackdropLayers& layers) override {
    if (live()) d_.panelStyle(n_, layers);
  }
  void setCutout(const Cutout& cutout) override {
    if (live()) d_.panelCutout(n_, cutout);
  }
  void setOpacity(double opacity) override {
    if (live()) d_.panelOpacity(n_, opacity);
  }

 private:
  bool live() const { return !alive_.expired(); }
  SimDesktop& d_;
  WindowNumber n_;
  std::weak_ptr<const void> alive_;
};

SimDesktop::SimDesktop(MainLoop& loop, ProcessID ownPid, std::optional<std::string> ownBundleID)
    : loop_(loop), ownPid_(ownPid), ownBundleID_(std::move(ownBundleID)) {
  // One screen until setScreens replaces the list; primaryScreenTop reads the first screen's
  // frame.
  screens_.push_back({Rect{0, 0, 1920, 1080}, Rect{0, 0, 1920, 1055}});
}

SimDesktop::~SimDesktop() = default;

// --- WindowServer

RawWindowRecord SimDesktop::record(const SimWindow& w) const {
  // Raw records carry numeric fields as doubles; stackingOrder reads the number back with
  // get_if<double>. Alpha, role and transientFor are set only when the window has them, so a
  // window whose alpha is nullopt yields a record without alpha.
  RawWindowRecord r;
  r.number = static_cast<double>(w.number);
  r.ownerPID = static_cast<double>(w.pid);
  r.layer = static_cast<double>(w.layer);
  if (w.alpha) r.alpha = *w.alpha;
  r.name = w.title;
  r.bounds = RawBounds{w.frame.width, w.frame.height, w.frame.x, w.frame.y};
  if (!w.role.empty()) r.role = w.role;
  if (w.transientFor) r.transientFor = static_cast<double>(*w.transientFor);
  return r;
}

std::vector<RawWindowRecord> SimDesktop::onScreenWindows() {
  Lock lock(mutex_);
  // Counted on every call; stackingOrder restores the count so that looking from a test is not
  // counted.
  ++listReads_;
  std::vector<const SimWindow*> shown;
  for (const auto& w : windows_) {
    if (!w.onScreen || w.minimized) continue;
    if (w.isPanel && hidePanels_) continue;
    shown.push_back(&w);
  }
  // Higher levels are listed first; within a level, the stacking order.
  std::stable_sort(shown.begin(), shown.end(),
                   [](const SimWindow* a, const SimWindow* b) { return a->layer > b->layer; });
  // Extra records are appended after the sort, so they always come last, unsorted. Example:
  // windows_ [A layer 0, P layer 3, B layer 0] is listed as P, A, B, then the extras.
  std::vector<RawWindowRecord> out;
  out.reserve(shown.size() + extraRecords_.size());
  for (const auto* w : shown) out.push_back(record(*w));
  out.insert(out.end(), extraRecords_.begin(), extraRecords_.end());
  return out;
}

std::vector<Screen> SimDesktop::screens() {
  Lock lock(mutex_);
  return screens_;
}

// --- PanelHost

std::unique_ptr<Panel> SimDesktop::createPanel(const PanelSpec& spec) {
  Lock lock(mutex_);
  SimWindow w;
  w.number = nextWindow_++;
  w.pid = ownPid_;
  w.title = spec.title;
  w.frame = spec.frame;
  // A new panel window belongs to the program's own pid and starts off screen, so it is not listed
  // until an order call shows it.
  w.layer = spec.level == PanelLevel::floating ? 3 : 0;
  w.onScreen = false;
  w.isPanel = true;
  windows_.push_back(w);
  SimPanelRecord rec;
  rec.number = w.number;
  rec.spec = spec;
  // The click handler is kept only in clickHandlers_, so the records returned by panels() carry
  // specs without a handler.
  rec.spec.onMouseDown = nullptr;
  panels_[w.number] = rec;
  clickHandlers_[w.number] = spec.onMouseDown;
  return std::make_unique<SimPanel>(*this, w.number, life_.watch());
}

// Refusal returns false and leaves the panel's visibility, order and count unchanged. Refusal
// happens when the panel is missing or closed, when ordering is refused, when the capability is
// off, or when the anchor is missing, hidden or minimised.
bool SimDesktop::panelOrderBelow(WindowNumber panel, WindowNumber anchor) {
  Lock lock(mutex_);
  auto* p = find(panel);
  const auto* a = find(anchor);
  // A desktop that cannot keep panels below a window refuses every such
  // ordering, as one with fixed overlay layers does.
  if (!p || panels_[panel].closed || refuseOrdering_ || !capabilities_.ordersBelowWindows)
    return false;
  if (!a || !a->onScreen || a->minimized) return false;
  p->onScreen = true;
  panels_[panel].visible = true;
  ++panels_[panel].orderCount;
  // With ignoreOrdering_ the call still reports success, but the panel lands in front of
  // everything.
  if (ignoreOrdering_) {
    moveToFront(panel);
  } else {
    moveBelow(panel, anchor);
  }
  return true;
}

// Unlike orderBelow, this call checks neither refuseOrdering_ nor the capabilities.
void SimDesktop::panelOrderFront(WindowNumber panel) {
  Lock lock(mutex_);
  auto* p = find(panel);
  if (!p || panels_[panel].closed) return;
  p->onScreen = true;
  panels_[panel].visible = true;
  ++panels_[panel].orderCount;
  moveToFront(panel);
}

// The window stays in windows_, only marked off screen, so a later order call can show it again.
void SimDesktop::panelOrderOut(WindowNumber panel) {
  Lock lock(mutex_);
  if (auto* p = find(panel)) p->onScreen = false;
  if (panels_.contains(panel)) panels_[panel].visible = false;
}

// The record stays in panels_ with closed set, so tests can still inspect it; the window and its
// click handler are removed.
void SimDesktop::panelClose(WindowNumber panel) {
  Lock lock(mutex_);
  if (!panels_.contains(panel) || panels_[panel].closed) return;
  panels_[panel].visible = false;
  panels_[panel].closed = true;
  clickHandlers_.erase(panel);
  std::erase_if(windows_, [&](const SimWindow& w) { return w.number == panel; });
}

bool SimDesktop::panelVisible(WindowNumber panel) const {
  Lock lock(mutex_);
  auto it = panels_.find(panel);
  return it != panels_.end() && it->second.visible;
}

Rect SimDesktop::panelFrame(WindowNumber panel) const {
  Lock lock(mutex_);
  const auto* p = find(panel);
  return p ? p->frame : Rect{};
}

// Each call stores the value and bumps its counter, so a test can tell how often the program
// restyled the panel.
void SimDesktop::panelStyle(WindowNumber panel, const BackdropLayers& layers) {
  Lock lock(mutex_);
  auto& rec = panels_[panel];
  rec.style = layers;
  ++rec.styleCount;
}

void SimDesktop::panelCutout(WindowNumber panel, const Cutout& cutout) {
  Lock lock(mutex_);
  auto& rec = panels_[panel];
  rec.cutout = cutout;
  ++rec.cutoutCount;
}

void SimDesktop::panelOpacity(WindowNumber panel, double opacity) {
  Lock lock(mutex_);
  auto& rec = panels_[panel];
  rec.opacity = opacity;
  ++rec.opacityCount;
}

// --- Workspace

std::optional<RunningApp> SimDesktop::frontmostApplication() {
  Lock lock(mutex_);
  if (!frontmost_) return std::nullopt;
  return application(*frontmost_);
}

std::vector<RunningApp> SimDesktop::runningApplications() {
  Lock lock(mutex_);
  std::vector<RunningApp> out;
  for (const auto& a : apps_) {
    if (!a.terminated) out.push_back(a);
  }
  return out;
}

// Terminated applications stay in apps_, so a pid can still be looked up after terminate.
std::optional<RunningApp> SimDesktop::application(ProcessID pid) {
  Lock lock(mutex_);
  for (const auto& a : apps_) {
    if (a.pid == pid) return a;
  }
  return std::nullopt;
}

// The call is recorded before any check, so activations() also lists calls for unknown or
// terminated pids, which return false. Otherwise the raise runs through windowManagerDoes, now or
// after the delay. Becoming frontmost is posted one loop turn later still, and it rechecks that
// the application is still running.
bool SimDesktop::activate(ProcessID pid, std::optional<WindowNumber> window) {
  Lock lock(mutex_);
  activations_.push_back(pid);
  activatedWindows_.push_back(window);
  auto app = application(pid);
  if (!app || app->terminated) return false;
  // The window server raises the application's windows when asked; the
  // application becomes frontmost, and says so, a moment later.
  windowManagerDoes([this, pid, window] {
    Lock l(mutex_);
    raiseWindowsOf(pid);
    // The named window goes to the very front only when it belongs to `pid`; otherwise only the
    // application's windows rise.
    if (const SimWindow* w = window ? find(*window) : nullptr; w && w->pid == pid)
      moveToFront(*window);
    loop_.post(life_.guard([this, pid] {
      auto again = application(pid);
      if (again && !again->terminated) activateByUser(pid);
    }));
  });
  return true;
}

void SimDesktop::raiseWindow(WindowNumber n) {
  windowManagerDoes([this, n] { bringToFront(n); });
}

void SimDesktop::setWindowManagerDelay(Duration delay) {
  Lock lock(mutex_);
  windowManagerDelay_ = delay;
}

// A zero or negative delay runs the change inline under the lock. Otherwise finished handles are
// pruned and the change is scheduled through life_.guard, so it runs only while the desktop is
// alive.
void SimDesktop::windowManagerDoes(std::function<void()> change) {
  Lock lock(mutex_);
  if (windowManagerDelay_ <= Duration::zero()) {
    change();
    return;
  }
  std::erase_if(delayedChanges_, [](const TaskHandle& t) { return !t.active(); });
  delayedChanges_.push_back(loop_.schedule(windowManagerDelay_, life_.guard(std::move(change))));
}

// Ids count up from 0 and are never reused, so removing one subscription never removes another.
// The Connection holds the guarded remover.
Connection SimDesktop::subscribe(WorkspaceEvent event, std::function<void()> callback) {
  Lock lock(mutex_);
  const int id = nextSubscriber_++;
  subscribers_[id] = Subscriber{event, std::move(callback)};
  return Connection(life_.guard([this, id] {
    Lock l(mutex_);
    subscribers_.erase(id);
  }));
}

// Only subscribers present when the posted task runs are called, not those present at emit.
// Callbacks are copied under the lock and run after it is released, so a callback may subscribe or
// unsubscribe without disturbing the map being iterated.
void SimDesktop::emit(WorkspaceEvent event) {
  // Observers are called on the main thread, after the current work, as a
  // notification centre with the main queue would.
  loop_.post(life_.guard([this, event] {
    std::vector<std::function<void()>> calls;
    {
      Lock lock(mutex_);
      for (const auto& [id, s] : subscribers_) {
        if (s.event == event) calls.push_back(s.callback);
      }
    }
    for (auto& c : calls) c();
  }));
}

bool SimDesktop::announcesWindowChanges() const {
  Lock lock(mutex_);
  return announcesWindowChanges_;
}

// Reads the flag without locking; every caller already holds the recursive mutex.
void SimDesktop::windowsChanged() {
  if (announcesWindowChanges_) emit(WorkspaceEvent::windowsChanged);
}

bool SimDesktop::openURL(const std::string& url) {
  Lock lock(mutex_);
  if (url.empty()) return false;
  openedURLs_.push_back(url);
  return true;
}

void SimDesktop::beep() {
  Lock lock(mutex_);
  ++beeps_;
}

// --- Control

ProcessID SimDesktop::addApp(std::optional<std::string> bundleID, std::optional<std::string> name,
                             ActivationPolicy policy) {
  Lock lock(mutex_);
  RunningApp app{nextPid_++, std::move(bundleID), std::move(name), policy, false};
  apps_.push_back(app);
  emit(WorkspaceEvent::applicationLaunched);
  return app.pid;
}

// Adds nothing when the own pid is already known, and raises no launched event.
void SimDesktop::addOwnApp(std::optional<std::string> name) {
  Lock lock(mutex_);
  if (application(ownPid_)) return;
  apps_.push_back(
      RunningApp{ownPid_, ownBundleID_, std::move(name), ActivationPolicy::accessory, false});
}

// stable_partition moves the pid's non-panel windows to the front and keeps each group's own
// order. Example: [A1, B1, A2, P] for A becomes [A1, A2, B1, P]. No event is raised here; callers
// raise it.
void SimDesktop::raiseWindowsOf(ProcessID pid) {
  // The application's windows rise together, keeping their own order.
  std::stable_partition(windows_.begin(), windows_.end(),
                        [&](const SimWindow& w) { return w.pid == pid && !w.isPanel; });
}

void SimDesktop::activateByUser(ProcessID pid) {
  Lock lock(mutex_);
  frontmost_ = pid;
  raiseWindowsOf(pid);
  emit(WorkspaceEvent::applicationActivated);
  emit(WorkspaceEvent::stackingChanged);
}

// Only the application's non-panel windows are erased, so the program's panels survive even when
// its own pid quits.
void SimDesktop::terminate(ProcessID pid) {
  Lock lock(mutex_);
  for (auto& a : apps_) {
    if (a.pid == pid) a.terminated = true;
  }
  std::erase_if(windows_, [&](const SimWindow& w) { return w.pid == pid && !w.isPanel; });
  if (frontmost_ == pid) frontmost_.reset();
  emit(WorkspaceEvent::applicationTerminated);
  emit(WorkspaceEvent::stackingChanged);
  windowsChanged();
}

void SimDesktop::setFrontmost(std::optional<ProcessID> pid) {
  Lock lock(mutex_);
  frontmost_ = pid;
}

// Window and panel numbers share one counter, so they never collide. Inserting at index 0 puts the
// new window at the front of the stacking order.
WindowNumber SimDesktop::addWindow(ProcessID pid, std::string title, Rect frame, int layer) {
  Lock lock(mutex_);
  SimWindow w;
  w.number = nextWindow_++;
  w.pid = pid;
  w.title = std::move(title);
  w.frame = frame;
  w.layer = layer;
  windows_.insert(windows_.begin(), w);
  emit(WorkspaceEvent::stackingChanged);
  windowsChanged();
  return w.number;
}

WindowNumber SimDesktop::addWindowAtBack(ProcessID pid, std::string title, Rect frame, int layer) {
  Lock lock(mutex_);
  const auto n = addWindow(pid, std::move(title), frame, layer);
  // Moves the just-added window from the front to the back. Its events were only posted, so
  // observers run later and see it already at the back.
  std::rotate(windows_.begin(), windows_.begin() + 1, windows_.end());
  return n;
}

SimWindow* SimDesktop::find(WindowNumber n) {
  auto it =
      std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.number == n; });
  return it == windows_.end() ? nullptr : &*it;
}

const SimWindow* SimDesktop::find(WindowNumber n) const {
  auto it =
      std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.number == n; });
  return it == windows_.end() ? nullptr : &*it;
}

// rotate(begin, it, it + 1) moves one element to the front and keeps the order of the others; it
// raises no event.
void SimDesktop::moveToFront(WindowNumber n) {
  auto it =
      std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.number == n; });
  if (it != windows_.end()) std::rotate(windows_.begin(), it, it + 1);
}

// The window is erased before the anchor is searched, so the anchor iterator stays valid. It is
// reinserted right after the anchor, that is directly behind it; when the anchor is gone it goes
// to the back. Example: [P, X, Y] below X gives [X, P, Y].
void SimDesktop::moveBelow(WindowNumber n, WindowNumber anchor) {
  auto it =
      std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.number == n; });
  if (it == windows_.end() || n == anchor) return;
  SimWindow moved = *it;
  windows_.erase(it);
  auto a = std::find_if(windows_.begin(), windows_.end(),
                        [&](const auto& w) { return w.number == anchor; });
  windows_.insert(a == windows_.end() ? a : a + 1, moved);
}

void SimDesktop::bringToFront(WindowNumber n) {
  Lock lock(mutex_);
  moveToFront(n);
  emit(WorkspaceEvent::stackingChanged);
}

void SimDesktop::moveWindow(WindowNumber n, Rect frame) {
  Lock lock(mutex_);
  if (auto* w = find(n)) w->frame = frame;
  windowsChanged();
}

void SimDesktop::setTitle(WindowNumber n, std::string title) {
  Lock lock(mutex_);
  if (auto* w = find(n)) w->title = std::move(title);
  windowsChanged();
}

void SimDesktop::setRole(WindowNumber n, std::string role, std::optional<WindowNumber> transientFor) {
  Lock lock(mutex_);
  if (auto* w = find(n)) {
    w->role = std::move(role);
    w->transientFor = transientFor;
  }
  windowsChanged();
}

void SimDesktop::setAlpha(WindowNumber n, std::optional<double> alpha) {
  Lock lock(mutex_);
  if (auto* w = find(n)) w->alpha = alpha;
}

void SimDesktop::setOnScreen(WindowNumber n, bool onScreen) {
  Lock lock(mutex_);
  if (auto* w = find(n)) w->onScreen = onScreen;
  emit(WorkspaceEvent::stackingChanged);
  windowsChanged();
}

void SimDesktop::setMinimized(WindowNumber n, bool minimized) {
  Lock lock(mutex_);
  if (auto* w = find(n)) w->minimized = minimized;
  emit(WorkspaceEvent::stackingChanged);
  windowsChanged();
}

void SimDesktop::removeWindow(WindowNumber n) {
  Lock lock(mutex_);
  std::erase_if(windows_, [&](const SimWindow& w) { return w.number == n && !w.isPanel; });
  emit(WorkspaceEvent::stackingChanged);
  windowsChanged();
}

std::optional<SimWindow> SimDesktop::window(WindowNumber n) const {
  Lock lock(mutex_);
  const auto* w = find(n);
  return w ? std::optional<SimWindow>(*w) : std::nullopt;
}

// const_cast lets this reuse onScreenWindows, which counts reads. The count is saved and restored
// around the call, and extra records whose number is not a double are skipped.
std::vector<WindowNumber> SimDesktop::stackingOrder() const {
  auto* self = const_cast<SimDesktop*>(this);
  Lock lock(mutex_);
  std::vector<WindowNumber> out;
  const auto reads = listReads_;
  for (const auto& r : self->onScreenWindows()) {
    if (auto* d = std::get_if<double>(&r.number)) out.push_back(static_cast<WindowNumber>(*d));
  }
  self->listReads_ = reads;  // looking does not count as the program reading
  return out;
}

void SimDesktop::setExtraRecords(std::vector<RawWindowRecord> records) {
  Lock lock(mutex_);
  extraRecords_ = std::move(records);
}

// The list may be empty; primaryScreenTop then answers 0.
void SimDesktop::setScreens(std::vector<Screen> screens, bool announceChange) {
  Lock lock(mutex_);
  screens_ = std::move(screens);
  if (announceChange) emit(WorkspaceEvent::screensChanged);
}

void SimDesktop::refuseOrdering(bool refuse) {
  Lock lock(mutex_);
  refuseOrdering_ = refuse;
}

void SimDesktop::ignoreOrdering(bool ignore) {
  Lock lock(mutex_);
  ignoreOrdering_ = ignore;
}

void SimDesktop::hidePanelsFromList(bool hide) {
  Lock lock(mutex_);
  hidePanels_ = hide;
}

// Every panel moves, hidden ones included, behind all other windows; both groups keep their own
// order.
void SimDesktop::pushPanelsToBack() {
  Lock lock(mutex_);
  std::stable_partition(windows_.begin(), windows_.end(),
                        [](const SimWindow& w) { return !w.isPanel; });
  emit(WorkspaceEvent::stackingChanged);
}

// Setting an equal value raises no event.
void SimDesktop::setCapabilities(PanelCapabilities capabilities) {
  Lock lock(mutex_);
  if (capabilities == capabilities_) return;
  capabilities_ = capabilities;
  emit(WorkspaceEvent::capabilitiesChanged);
}

PanelCapabilities SimDesktop::capabilities() const {
  Lock lock(mutex_);
  return capabilities_;
}

std::vector<std::optional<WindowNumber>> SimDesktop::activatedWindows() const {
  Lock lock(mutex_);
  return activatedWindows_;
}

void SimDesktop::announce(WorkspaceEvent event) {
  Lock lock(mutex_);
  emit(event);
}

void SimDesktop::setAnnouncesWindowChanges(bool announces) {
  Lock lock(mutex_);
  announcesWindowChanges_ = announces;
}

// Records come out ordered by window number, because panels_ is a map.
std::vector<SimPanelRecord> SimDesktop::panels() const {
  Lock lock(mutex_);
  std::vector<SimPanelRecord> out;
  for (const auto& [n, rec] : panels_) out.push_back(rec);
  return out;
}

std::vector<SimPanelRecord> SimDesktop::livePanels() const {
  auto all = panels();
  std::erase_if(all, [](const SimPanelRecord& r) { return r.closed; });
  return all;
}

// The handler is copied under the lock and posted without it, so it runs on a later loop turn. The
// click is ignored when the panel is closed (its handler was erased), has no handler, or is not
// visible.
void SimDesktop::clickPanel(WindowNumber panelNumber) {
  std::function<void()> handler;
  {
    Lock lock(mutex_);
    auto it = clickHandlers_.find(panelNumber);
    if (it == clickHandlers_.end() || !it->second || !panels_[panelNumber].visible) return;
    handler = it->second;
  }
  loop_.post(handler);
}

std::vector<ProcessID> SimDesktop::activations() const {
  Lock lock(mutex_);
  return activations_;
}

int SimDesktop::beeps() const {
  Lock lock(mutex_);
  return beeps_;
}

std::vector<std::string> SimDesktop::openedURLs() const {
  Lock lock(mutex_);
  return openedURLs_;
}

std::size_t SimDesktop::windowListReads() const {
  Lock lock(mutex_);
  return listReads_;
}

std::vector<SimWindow> SimDesktop::windowsOf(ProcessID pid) const {
  Lock lock(mutex_);
  std::vector<SimWindow> out;
  for (const auto& w : windows_) {
    if (w.pid == pid && !w.isPanel) out.push_back(w);
  }
  return out;
}

double SimDesktop::primaryScreenTop() const {
  Lock lock(mutex_);
  // The top edge is the first screen's frame maxY, or 0 when no screen is set.
  return screens_.empty() ? 0.0 : screens_.front().frame.maxY();
}

}  // namespace nimbra::sim
