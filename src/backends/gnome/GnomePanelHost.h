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
// - Panels are numbered from kFirstPanelNumber; the window list shows the
//   shown ones where the shell stacks the backdrop. orderBelow() is never
//   refused at once.
//
// Not implemented:
// - Mouse-downs on the backdrop: it does not take clicks.
// - setOpacity(): ignored (fadesOpacity is false).

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "backends/gnome/GnomeShellClient.h"
#include "backends/gnome/GnomeWindowCache.h"
#include "platform/MainLoop.h"
#include "platform/PanelHost.h"

namespace nimbra::gnome {

class GnomePanel;

// A shown panel as the window list names it.
struct PanelEntry {
  WindowNumber number = 0;
  Rect frame;
};

// Panels are numbered above every window id the shell gives (32 bits).
inline constexpr WindowNumber kFirstPanelNumber = WindowNumber{1} << 40;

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
  // The panels shown now, for the window list; any thread.
  std::vector<PanelEntry> shownPanels() const;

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
  std::vector<PanelEntry> shown_;  // under mutex_
  mutable std::mutex mutex_;
  WindowNumber nextNumber_ = kFirstPanelNumber;
  std::optional<BackdropRequest> sent_;
  bool queued_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class GnomePanel final : public Panel {
 public:
  GnomePanel(GnomePanelHost& host, const PanelSpec& spec, WindowNumber number)
      : host_(&host), frame_(spec.frame), number_(number) {}
  ~GnomePanel() override { close(); }

  bool orderBelow(WindowNumber anchor) override;
  void orderFront() override;
  void orderOut() override;
  void close() override;
  bool isVisible() const override { return visible_; }
  WindowNumber windowNumber() const override { return number_; }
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
  WindowNumber number_;
  bool visible_ = false;
  std::optional<std::uint64_t> anchor_;
  GnomeStyle style_;
  std::vector<Rect> holes_;  // the panel's bottom-left space
};

}  // namespace nimbra::gnome
