#pragma once

#include <optional>

#include "model/AppearanceName.h"
#include "model/RgbColor.h"

namespace nimbra {

// What a panel shows beneath its layers: the live desktop behind it, or a
// blurred still picture of its screen taken just before the panel is shown
// (for a desktop that cannot draw see-through windows).
enum class BackdropSource { live, snapshot };

// How heavy the glass material is drawn.
enum class GlassMaterial { underWindowBackground, popover, hudWindow };

// The four stacked layers of a backdrop panel, bottom to top: glass (a blur of
// what lies behind), mist (a near-white or near-black fog), tint (a colour)
// and sand grain (a tiled texture). Every field is set on every restyle.
struct BackdropLayers {
  struct Glass {
    bool hidden = true;
    double alpha = 0;
    GlassMaterial material = GlassMaterial::hudWindow;
    std::optional<AppearanceName> appearance;
    friend bool operator==(const Glass&, const Glass&) = default;
  };
  struct Fill {
    bool hidden = true;
    RgbColor color{0, 0, 0, 0};  // alpha carries the strength
    friend bool operator==(const Fill&, const Fill&) = default;
  };
  struct Grain {
    bool hidden = true;
    double alpha = 0;
    friend bool operator==(const Grain&, const Grain&) = default;
  };

  BackdropSource source = BackdropSource::live;
  Glass glass;
  Fill mist;
  Fill tint;
  Grain grain;
  friend bool operator==(const BackdropLayers&, const BackdropLayers&) = default;
};

}  // namespace nimbra
