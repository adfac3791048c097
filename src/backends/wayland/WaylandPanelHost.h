#pragma once

// The backdrop panels on Wayland desktops with layer-shell (KWin, sway,
// Hyprland): what the desktop bridges share for drawing (see WaylandPanel.h
// for one panel).
//
// Implements:
// - createPanel(): one WaylandPanel on the output whose screen frame the
//   PanelSpec names (WaylandOutputs::outputFor). A frame that matches no
//   output, or a compositor without zwlr_layer_shell_v1, gives a panel that
//   never shows and has number 0.
// - capabilities(): translucent (every layer-shell compositor blends
//   ARGB buffers); blur confirmed where the connection has a blur route
//   (ext-background-effect offering blur, else KDE's blur manager), none
//   otherwise; ordersBelowWindows false (no Wayland protocol stacks a
//   surface below another client's window: the backdrop floats above the
//   windows with cut-outs), unless a desktop bridge that can stack windows
//   was given (setStacker) and the compositor offers xdg_wm_base: then
//   stationary panels (PanelLevel::normal) are toplevels it keeps below the
//   anchor, and ordersBelowWindows is true. A change of the blur route calls the callback
//   given to onCapabilitiesChanged() after the panels took the new route,
//   for WorkspaceEvent::capabilitiesChanged.
// - The sand grain, NimbraSandGrain.png from the resources folder.
// - Output changes (scale, size) reach every panel on that output, which
//   repaints for its new buffer size; a removed output's panels hide.
// - statistics(): counters for tests and benchmarks (commits, frames done,
//   buffers made and released, buffers attached while the compositor still
//   held them - always 0 unless the pool is broken -, full and band
//   repaints and the last repaint's area).
//
// Not implemented:
// - Moving a panel to another output: the core makes new panels when the
//   screens change.
//
// Lifetime: panels may outlive the host; the connection and the outputs must
// outlive both. All calls on the main thread.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Liveness.h"
#include "platform/MainLoop.h"
#include "platform/PanelHost.h"
#include "backends/pixels/ArgbImage.h"
#include "backends/wayland/WaylandConnection.h"
#include "backends/wayland/WaylandOutputs.h"
#include "backends/wayland/PanelStacker.h"

namespace nimbra::wayland {

class WaylandPanel;

struct PanelStatistics {
  std::uint64_t commits = 0;
  std::uint64_t framesDone = 0;
  std::uint64_t buffersMade = 0;
  std::uint64_t releases = 0;
  std::uint64_t reusedBeforeRelease = 0;
  std::uint64_t waitsForRelease = 0;
  std::uint64_t fullRepaints = 0;
  std::uint64_t bandRepaints = 0;
  long long lastRepaintArea = 0;  // buffer pixels
  int lastBufferWidth = 0;        // of the last commit
  int lastBufferHeight = 0;
  // The last cut-out a commit changed to, and when (for measuring how soon
  // a hole follows its window).
  std::uint64_t cutoutChanges = 0;
  std::chrono::steady_clock::time_point lastCutoutCommit{};
  Cutout lastCutout;
};

// "cutout T N x,y,w,h ...": the steady-clock microsecond at which the last
// changed cut-out was committed, how many changes there were, and its holes
// in panel coordinates; "cutout none" before the first. For measuring tools.
std::string describeLastCutout(const PanelStatistics& statistics);

// What every panel of one host shares.
struct PanelHostShared {
  WaylandConnection& conn;
  WaylandOutputs& outputs;
  MainLoop& loop;
  std::optional<pixels::ArgbImage> grain;
  PanelStatistics statistics;
  std::vector<WaylandPanel*> panels;  // in creation order
  PanelStacker* stacker = nullptr;
  // Called after every frame a panel's compositor finished (tests, benchmark).
  std::function<void()> onFrameDone;
};

class WaylandPanelHost final : public PanelHost {
 public:
  // A missing grain image leaves the grain layer empty.
  WaylandPanelHost(WaylandConnection& conn, WaylandOutputs& outputs, MainLoop& loop,
                   const std::filesystem::path& resources);
  ~WaylandPanelHost() override;
  WaylandPanelHost(const WaylandPanelHost&) = delete;
  WaylandPanelHost& operator=(const WaylandPanelHost&) = delete;

  PanelCapabilities capabilities() const override;
  std::unique_ptr<Panel> createPanel(const PanelSpec& spec) override;

  void onCapabilitiesChanged(std::function<void()> callback);
  // The bridge that keeps stationary panels below the anchor; null takes it
  // away (before the bridge goes: panels may outlive the host).
  void setStacker(PanelStacker* stacker) { shared_->stacker = stacker; }

  // --- For tests and benchmarks.
  const PanelStatistics& statistics() const { return shared_->statistics; }
  void onFrameDone(std::function<void()> callback) { shared_->onFrameDone = std::move(callback); }

 private:
  void outputsChanged();
  void blurChanged();

  std::shared_ptr<PanelHostShared> shared_;
  std::function<void()> onCapabilitiesChanged_;
  PanelCapabilities last_;
  Connection outputsChanged_;
  Liveness life_;
};

}  // namespace nimbra::wayland
