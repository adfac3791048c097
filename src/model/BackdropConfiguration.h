#pragma once

#include <string>
#include <utility>

#include "model/BackdropMode.h"
#include "model/FrostTone.h"
#include "model/GlassDepth.h"

namespace nimbra {

// One complete backdrop style, handed to the renderers once per pass. It has
// no equality on purpose: renderers compare cacheKey() texts.
class BackdropConfiguration {
 public:
  BackdropConfiguration(BackdropMode mode, std::string tintHex, double tintOpacity,
                        double frostStrength, FrostTone frostTone, GlassDepth glassDepth)
      : mode_(mode),
        tintHex_(std::move(tintHex)),
        tintOpacity_(tintOpacity),
        frostStrength_(frostStrength),
        frostTone_(frostTone),
        glassDepth_(glassDepth) {}

  BackdropMode mode() const { return mode_; }
  // As stored; not normalised here.
  const std::string& tintHex() const { return tintHex_; }
  // Colour strength, nominally 0..1.
  double tintOpacity() const { return tintOpacity_; }
  // Frost strength, nominally 0..1.
  double frostStrength() const { return frostStrength_; }
  FrostTone frostTone() const { return frostTone_; }
  GlassDepth glassDepth() const { return glassDepth_; }

  // The six fields joined with ":", e.g. "Hybrid:#B99F84:0.35:0.5:Automatic:Frosted".
  // Only ever compared with an earlier key of the same process.
  std::string cacheKey() const;

 private:
  BackdropMode mode_;
  std::string tintHex_;
  double tintOpacity_;
  double frostStrength_;
  FrostTone frostTone_;
  GlassDepth glassDepth_;
};

}  // namespace nimbra
