#pragma once

// The program's panels in a GNOME session: one backdrop that the extension
// draws inside the shell, whatever number of panels (one per monitor) the
// core opens.
//
// Implements:
// - capabilities(): translucent, blur confirmed (the shell blurs),
//   ordering below a window possible, no fading (each opacity step would be
//   a call to the shell).
// - Panels keep their state (shown, below which window or in front, holes,
//   style) and the host sends the backdrop they add up to once per turn of
//   the loop, only when it changed: any panel below a window -> the
//   stationary backdrop below that window; else any panel in front -> the
//   compatibility backdrop with every shown panel's holes (moved from the
//   panel's bottom-left space to the shell's stage); else none. The style is
//   the first shown panel's.
// - A panel has no window number (the backdrop is an actor of the shell, no
//   window); orderBelow() is never refused at once.
//
// Not implemented:
// - Mouse-downs on the backdrop: it does not take clicks.
// - setOpacity(): ignored (fadesOpacity is false).

#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "backends/gnome/GnomeShellClient.h"
#include "backends/gnome/GnomeWindowCache.h"
#include "platform/MainLoop.h"
#include "platform/PanelHost.h"

namespace nimbra::gnome {

class GnomePanel;

// What the panels add up to, as sent to the extension.
struct BackdropRequest {
  BackdropMode mode = BackdropMode::compatibility;
  std::uint64_t window = 0;  // stationary: the window above the backdrop
  GnomeStyle style;
  std::vector<Rect> holes;   // compatibility: in stage coordinates
  friend bool operator==(const BackdropRequest&, const BackdropRequest&) = default;
};

class GnomePanelHost final : public PanelHost {
 public:
  GnomePanelHost(GnomeShellClient& client, const GnomeWindowCache& cache, MainLoop& loop);
  ~GnomePanelHost() override;

  PanelCapabilities capabilities() const override;
  std::unique_ptr<Panel> createPanel(const PanelSpec& spec) override;

  // For the panels: their state changed; the backdrop follows on a later turn.
  void changed();
  void forget(GnomePanel* panel);
  // The shell forgot the backdrop (the extension was switched off and on):
  // the next change sends it again.
  void reset() { sent_.reset(); }

 private:
  std::optional<BackdropRequest> compose() const;
  void send();

  GnomeShellClient& client_;
  const GnomeWindowCache& cache_;
  MainLoop& loop_;
  std::vector<GnomePanel*> panels_;
  std::optional<BackdropRequest> sent_;
  bool queued_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class GnomePanel final : public Panel {
 public:
  GnomePanel(GnomePanelHost& host, const PanelSpec& spec) : host_(&host), frame_(spec.frame) {}
  ~GnomePanel() override { close(); }

  bool orderBelow(WindowNumber anchor) override;
  void orderFront() override;
  void orderOut() override;
  void close() override;
  bool isVisible() const override { return visible_; }
  WindowNumber windowNumber() const override { return 0; }
  Rect frame() const override { return frame_; }
  void applyStyle(const BackdropLayers& layers) override;
  void setCutout(const Cutout& cutout) override;
  void setOpacity(double) override {}

  // The host's view.
  std::optional<std::uint64_t> anchor() const { return anchor_; }
  const GnomeStyle& style() const { return style_; }
  const std::vector<Rect>& holes() const { return holes_; }

 private:
  void changed();
  GnomePanelHost* host_;
  Rect frame_;
  bool visible_ = false;
  std::optional<std::uint64_t> anchor_;
  GnomeStyle style_;
  std::vector<Rect> holes_;  // the panel's bottom-left space
};

}  // namespace nimbra::gnome
