#pragma once

// The compositor's outputs as the program's screens.
//
// Implements:
// - Every wl_output global (bound up to version 4, present at start or added
//   later) with its zxdg_output_v1 when the compositor offers
//   zxdg_output_manager_v1: the logical position and size in the
//   compositor's layout, the output's name, its integer scale
//   (wl_output.scale). Without xdg-output the logical rectangle is the
//   output's position with its current mode divided by the scale.
// - An output counts once it has sent its first complete description
//   (wl_output.done, and xdg_output.done before xdg-output 3).
// - screens(): the counted outputs in screen space (OutputLayout.h), the
//   primary output first, as WindowServer::screens() returns them.
// - onChanged(): listeners called on a later turn of the main loop whenever an output
//   was added, removed or changed its description (several changes in one
//   turn give one call), for the desktop's WorkspaceEvent::screensChanged.
// - outputFor(): the output a screen-space frame belongs to (the panel
//   host's createPanel), by exact frame, else by the largest overlap.
//
// Not implemented:
// - wl_output.release: outputs are destroyed with wl_output_destroy (the
//   connection's libwayland is too old to know the request's version rules
//   for every compositor; the effect is the same for us).
//
// Threads: main thread only. Outlives nothing: destroy it before the
// connection.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Liveness.h"
#include "model/Signal.h"
#include "platform/MainLoop.h"
#include "platform/WindowServer.h"
#include "backends/wayland/OutputLayout.h"
#include "backends/wayland/WaylandConnection.h"

struct wl_output;
struct zxdg_output_v1;

namespace nimbra::wayland {

class WaylandOutputs {
 public:
  struct Output {
    std::uint32_t globalName = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    OutputGeometry geometry;
    // Pending until the description is complete.
    Rect position;    // wl_output.geometry x, y (layout units)
    int modeWidth = 0;
    int modeHeight = 0;
    bool haveLogical = false;
    bool ready = false;
  };

  WaylandOutputs(WaylandConnection& conn, MainLoop& loop);
  ~WaylandOutputs();
  WaylandOutputs(const WaylandOutputs&) = delete;
  WaylandOutputs& operator=(const WaylandOutputs&) = delete;

  std::vector<Screen> screens() const;
  // The ready outputs' geometry, in the compositor's order.
  std::vector<OutputGeometry> geometries() const;
  // The output for a screen-space frame; null when none overlaps it.
  const Output* outputFor(const Rect& screenFrame) const;
  const Output* find(std::uint32_t globalName) const;

  [[nodiscard]] Connection onChanged(std::function<void()> callback) {
    return changedSignal_.connect(std::move(callback));
  }

  // For the protocol listeners.
  void described(Output& output);
  void changed();

 private:
  void add(std::uint32_t name, std::uint32_t version);
  void remove(std::uint32_t name);
  void watchLogical(Output& output);

  WaylandConnection& conn_;
  MainLoop& loop_;
  std::vector<std::unique_ptr<Output>> outputs_;
  Signal<> changedSignal_;
  bool changePosted_ = false;
  Liveness life_;
};

}  // namespace nimbra::wayland
