#pragma once

// The backdrop panels on X11 (see X11Panel.h for one panel).
//
// Implements:
// - createPanel(): one X11Panel per call, at the frame the PanelSpec asks for, converted from
//   screen space to root coordinates by `toRoot`. A frame X cannot hold
//   (empty, non-finite, beyond 16-bit coordinates) or a refused window gives
//   a panel with number 0 that never shows.
// - The panels' common resources: a depth-32 TrueColor visual and its
//   colormap (the root's visual when the server has none), and the sand
//   grain, NimbraSandGrain.png from the resources folder given at
//   construction (the program finds that folder as it finds its texts).
// - capabilities() from CompositorWatch; a change calls the callback given to
//   onCapabilitiesChanged() on a later turn of the main loop (the platform
//   bundle turns it into WorkspaceEvent::capabilitiesChanged), after the
//   shown panels have repainted for the new answer.
//
// Not implemented:
// - Moving a panel: the core makes new panels when screens change.
//
// Lifetime: panels may outlive the host (what they share is shared-owned),
// but not the connection, which must outlive both. All calls on the main
// thread.

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/MainLoop.h"
#include "platform/PanelHost.h"
#include "backends/x11/CompositorWatch.h"
#include "backends/x11/PanelShared.h"
#include "backends/x11/X11Connection.h"

namespace nimbra::x11 {

class X11PanelHost final : public PanelHost {
 public:
  // `toRoot` converts a rectangle of screen space to root coordinates
  // (ScreenSpace.h's fromScreenSpace with the primary monitor). A missing
  // grain image leaves the grain layer empty.
  X11PanelHost(X11Connection& conn, MainLoop& loop, const std::filesystem::path& resources,
               std::function<Rect(const Rect&)> toRoot);
  ~X11PanelHost() override;
  X11PanelHost(const X11PanelHost&) = delete;
  X11PanelHost& operator=(const X11PanelHost&) = delete;

  PanelCapabilities capabilities() const override;
  std::unique_ptr<Panel> createPanel(const PanelSpec& spec) override;

  void onCapabilitiesChanged(std::function<void()> callback);

 private:
  void capabilitiesChanged();

  std::shared_ptr<PanelShared> shared_;
  std::unique_ptr<CompositorWatch> watch_;
  std::function<void()> onCapabilitiesChanged_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace nimbra::x11
