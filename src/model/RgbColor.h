#pragma once

namespace nimbra {

// A colour in the device RGB space, each component nominally 0..1.
struct RgbColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
  friend bool operator==(const RgbColor&, const RgbColor&) = default;
};

}  // namespace nimbra
