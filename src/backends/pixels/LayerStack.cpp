/*
 * Composes a panel's flat layers and its grain into one tile, loads the grain from PNG through
 * cairo, fills buffer rectangles by repeating a tile, and fades a tile. Colours are mixed as
 * premultiplied doubles in 0..1 and packed into 32-bit words with alpha in the top byte, the
 * layout of cairo's ARGB32. The tile from layerTile or faded is what fillFromTile repeats.
 */
#include "backends/pixels/LayerStack.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backends/pixels/GlassLook.h"

namespace nimbra::pixels {
namespace {

// A premultiplied colour with channels 0..1.
struct Premultiplied {
  double a = 0, r = 0, g = 0, b = 0;
};

// NaN and infinities map to 0, so a bad strength drops its layer rather than saturating it.
double unit(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

// `top` laid over `below`.
Premultiplied over(const Premultiplied& top, const Premultiplied& below) {
  // Porter-Duff over on premultiplied channels: a half-opaque red (a 0.5, r 0.5) over opaque black
  // gives a 1, r 0.5.
  const double k = 1 - top.a;
  return {top.a + below.a * k, top.r + below.r * k, top.g + below.g * k, top.b + below.b * k};
}

Premultiplied premultiplied(const RgbColor& c) {
  const double a = unit(c.alpha);
  return {a, unit(c.red) * a, unit(c.green) * a, unit(c.blue) * a};
}

Premultiplied unpack(std::uint32_t p) {
  return {(p >> 24 & 0xFF) / 255.0, (p >> 16 & 0xFF) / 255.0, (p >> 8 & 0xFF) / 255.0,
          (p & 0xFF) / 255.0};
}

std::uint32_t pack(const Premultiplied& c) {
  const auto byte = [](double v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

}  // namespace

ArgbImage layerTile(const BackdropLayers& layers, const ArgbImage* grain) {
  Premultiplied flat;
  // Built from transparent upwards: glass tone, then mist, then tint. A hidden glass adds nothing,
  // since its tone alpha is 0.
  flat = over(premultiplied(glassLook(layers.glass).tone), flat);
  if (!layers.mist.hidden) flat = over(premultiplied(layers.mist.color), flat);
  if (!layers.tint.hidden) flat = over(premultiplied(layers.tint.color), flat);

  const double grainAlpha = layers.grain.hidden ? 0.0 : unit(layers.grain.alpha);
  // Zero and NaN grain alpha both fail the > 0 test, and the flat colour becomes a one-pixel tile.
  if (!grain || grain->empty() || !(grainAlpha > 0)) return ArgbImage(1, 1, pack(flat));

  ArgbImage tile(grain->width, grain->height);
  for (std::size_t i = 0; i < tile.pixels.size(); ++i) {
    Premultiplied g = unpack(grain->pixels[i]);
    // Because the grain is premultiplied, scaling all four channels fades it without changing its
    // hue.
    g = {g.a * grainAlpha, g.r * grainAlpha, g.g * grainAlpha, g.b * grainAlpha};
    tile.pixels[i] = pack(over(g, flat));
  }
  return tile;
}

std::optional<ArgbImage> loadGrain(const std::filesystem::path& png) {
  // Cairo hands back an error surface rather than null when the read fails, so the status check
  // covers it and the surface is destroyed on every path.
  cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
  std::optional<ArgbImage> image;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    // Whatever the file holds, draw it into an ARGB32 image of our own.
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, surface, 0, 0);
    // SOURCE copies the PNG's pixels, whatever their format, instead of blending them over the new
    // surface's transparent start.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(argb);
    if (cairo_surface_status(argb) == CAIRO_STATUS_SUCCESS && w > 0 && h > 0) {
      image.emplace(w, h);
      const unsigned char* data = cairo_image_surface_get_data(argb);
      const int stride = cairo_image_surface_get_stride(argb);
      // Rows are copied one by one because cairo's stride may be wider than w * 4 bytes.
      for (int y = 0; y < h; ++y) {
        std::memcpy(&image->at(0, y), data + static_cast<std::ptrdiff_t>(y) * stride,
                    static_cast<std::size_t>(w) * 4);
      }
    }
    cairo_surface_destroy(argb);
  }
  cairo_surface_destroy(surface);
  return image;
}

void fillFromTile(std::uint32_t* buffer, int strideWords, const PixelRect& area,
                  const ArgbImage& tile) {
  if (area.empty()) return;
  const auto width = static_cast<std::size_t>(area.width());
  for (int y = area.y0; y < area.y1; ++y) {
    std::uint32_t* row = buffer + static_cast<std::ptrdiff_t>(y) * strideWords + area.x0;
    if (tile.empty()) {
      std::fill_n(row, width, 0u);
      continue;
    }
    if (tile.width == 1) {
      std::fill_n(row, width, tile.at(0, y % tile.height));
      continue;
    }
    const std::uint32_t* source =
        tile.pixels.data() + static_cast<std::size_t>(y % tile.height) * tile.width;
    int x = area.x0;
    std::uint32_t* out = row;
    while (x < area.x1) {
      // x is a buffer column, so the tile stays anchored at the buffer's origin. With a 64-wide
      // tile, column 70 starts at tile column 6 and copies at most 58 pixels before wrapping.
      const int from = x % tile.width;
      const int count = std::min(tile.width - from, area.x1 - x);
      std::memcpy(out, source + from, static_cast<std::size_t>(count) * 4);
      out += count;
      x += count;
    }
  }
}

ArgbImage faded(const ArgbImage& tile, double opacity) {
  // A non-finite opacity leaves the tile unchanged.
  const double f = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
  ArgbImage out = tile;
  for (auto& p : out.pixels) {
    std::uint32_t scaled = 0;
    // All four bytes scale, alpha included, which keeps the premultiplied channels consistent:
    // 0xFF804020 at 0.5 becomes 0x80402010.
    for (int shift = 0; shift < 32; shift += 8) {
      const auto c = static_cast<double>(p >> shift & 0xFF);
      scaled |= static_cast<std::uint32_t>(std::lround(c * f)) << shift;
    }
    p = scaled;
  }
  return out;
}

}  // namespace nimbra::pixels
