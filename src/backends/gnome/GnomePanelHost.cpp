/*
 * Collects the state of every open panel and turns it into at most one backdrop request to the
 * shell extension. Each panel change calls the host's changed(), which refreshes the thread-shared
 * list of shown panels and posts one send() to the main loop. send() composes the request and
 * compares it with the last one sent, so several changes in one turn cost one call or none. The
 * alive_ flag keeps a posted send() from running after the host is gone.
 */
#include "backends/gnome/GnomePanelHost.h"

#include <algorithm>

#include "backends/gnome/GnomeStyle.h"

namespace nimbra::gnome {

GnomePanelHost::GnomePanelHost(GnomeShellClient& client, const GnomeWindowCache& cache, MainLoop& loop)
    : client_(client), cache_(cache), loop_(loop) {}

// alive_ is cleared first, so a send() still queued on the loop does nothing. The closes below
// still call changed(), but nothing they post sends.
GnomePanelHost::~GnomePanelHost() {
  *alive_ = false;
  // Closing a panel takes it off the list: go through a copy.
  for (auto* panel : std::vector(panels_)) panel->close();
  // Hides only if something was sent, so a host that never showed a backdrop makes no call on the
  // way out.
  if (sent_) client_.hideBackdrop();
}

PanelCapabilities GnomePanelHost::capabilities() const {
  PanelCapabilities c;
  c.translucent = true;
  c.blur = BlurSupport::confirmed;
  c.ordersBelowWindows = true;
  c.fadesOpacity = false;
  return c;
}

std::unique_ptr<Panel> GnomePanelHost::createPanel(const PanelSpec& spec) {
  auto panel = std::make_unique<GnomePanel>(*this, spec, nextNumber_++);
  panels_.push_back(panel.get());
  return panel;
}

void GnomePanelHost::forget(GnomePanel* panel) {
  std::erase(panels_, panel);
  changed();
}

std::vector<PanelEntry> GnomePanelHost::shownPanels() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

void GnomePanelHost::changed() {
  std::vector<PanelEntry> shown;
  for (const auto* p : panels_)
    if (p->isVisible()) shown.push_back(PanelEntry{p->windowNumber(), p->frame()});
  {
    std::lock_guard lock(mutex_);
    shown_ = std::move(shown);
  }
  // One send per loop turn, however many panels changed meanwhile.
  if (queued_) return;
  queued_ = true;
  loop_.post([this, alive = std::weak_ptr<bool>(alive_)] {
    if (auto a = alive.lock(); a && *a) send();
  });
}

std::optional<BackdropRequest> GnomePanelHost::compose() const {
  std::vector<const GnomePanel*> shown;
  for (const auto* p : panels_)
    if (p->isVisible()) shown.push_back(p);
  if (shown.empty()) return std::nullopt;
  BackdropRequest r;
  r.style = shown.front()->style();
  for (const auto* p : shown) {
    // The first shown panel with an anchor wins, and no holes are sent in stationary mode.
    if (p->anchor()) {
      r.mode = BackdropMode::stationary;
      r.window = *p->anchor();
      return r;
    }
  }
  // Holes are relative to their panel's frame. A frame at (100,50) with a hole (10,20,30,40) gives
  // (110,70,30,40), which is then converted using the current snapshot.
  const auto snapshot = cache_.get();
  for (const auto* p : shown) {
    const Rect f = p->frame();
    for (const auto& h : p->holes())
      r.holes.push_back(fromScreenSpace(*snapshot, Rect{f.x + h.x, f.y + h.y, h.width, h.height}));
  }
  return r;
}

void GnomePanelHost::send() {
  queued_ = false;
  auto next = compose();
  // An identical request sends nothing, and that includes none following none.
  if (next == sent_) return;
  if (!next) {
    client_.hideBackdrop();
  } else if (sent_ && sent_->mode == next->mode && sent_->window == next->window && sent_->holes == next->holes) {
    // Only the style differs, so the cheaper restyle call is used instead of a full show.
    client_.restyleBackdrop(next->style);
  } else {
    client_.showBackdrop(next->window, next->mode, next->style, next->holes);
  }
  sent_ = std::move(next);
}

bool GnomePanel::orderBelow(WindowNumber anchor) {
  // Zero and negative numbers are refused; any positive number is taken as the anchor as it is.
  if (anchor <= 0) return false;
  visible_ = true;
  anchor_ = static_cast<std::uint64_t>(anchor);
  changed();
  return true;
}

void GnomePanel::orderFront() {
  visible_ = true;
  anchor_.reset();
  changed();
}

void GnomePanel::orderOut() {
  visible_ = false;
  changed();
}

void GnomePanel::close() {
  // Closing twice does nothing the second time; the destructor calls close() again after an
  // explicit close.
  if (!host_) return;
  visible_ = false;
  auto* host = host_;
  host_ = nullptr;
  host->forget(this);
}

void GnomePanel::applyStyle(const BackdropLayers& layers) {
  style_ = gnomeStyle(layers);
  changed();
}

void GnomePanel::setCutout(const Cutout& cutout) {
  holes_ = cutout.holes;
  changed();
}

void GnomePanel::changed() {
  if (host_) host_->changed();
}

}  // namespace nimbra::gnome
