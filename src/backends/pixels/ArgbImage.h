#pragma once

#include <cstdint>
#include <vector>

namespace nimbra::pixels {

// A picture in memory: rows top to bottom without padding, one 32-bit pixel
// each, alpha in the top byte and red, green, blue below it (the layout of
// cairo's ARGB32 images, of a 32-bit X image and of Wayland's ARGB8888
// shared-memory buffers on a little-endian machine). Colour channels are
// premultiplied by alpha.
struct ArgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // width * height entries

  ArgbImage() = default;
  ArgbImage(int w, int h, std::uint32_t fill = 0)
      : width(w),
        height(h),
        pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

  std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  bool empty() const { return pixels.empty(); }
};

}  // namespace nimbra::pixels
