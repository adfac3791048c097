/*
 * Reads part of the screen with one GetImage on the root and copies it into an opaque ArgbImage of
 * the size that was asked for. It also turns a blurred copy of such a picture into a cairo ARGB32
 * surface. bitsPerPixel looks up, in the connection's setup, the pixmap format of the reply's
 * depth, so that only 32-bit pixels are read.
 */
#include "backends/x11/ScreenSnapshot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backends/x11/BoxBlur.h"

namespace nimbra::x11 {
namespace {

int bitsPerPixel(xcb_connection_t* conn, std::uint8_t depth) {
  const xcb_setup_t* setup = xcb_get_setup(conn);
  auto it = xcb_setup_pixmap_formats_iterator(setup);
  for (; it.rem > 0; xcb_format_next(&it)) {
    if (it.data->depth == depth) return it.data->bits_per_pixel;
  }
  // 0 when no format has this depth, which fails captureArea's check.
  return 0;
}

}  // namespace

std::optional<ArgbImage> captureArea(X11Connection& conn, const Rect& area) {
  const int w = static_cast<int>(std::lround(area.width));
  const int h = static_cast<int>(std::lround(area.height));
  const int ax = static_cast<int>(std::lround(area.x));
  const int ay = static_cast<int>(std::lround(area.y));
  const xcb_screen_t& screen = conn.screen();
  // The read is clipped to the root. For example, x = -10 and width 100 give x0 = 0 and x1 = 90,
  // which fill image columns 10 to 99; columns 0 to 9 stay black.
  const int x0 = std::max(ax, 0);
  const int y0 = std::max(ay, 0);
  const int x1 = std::min(ax + w, static_cast<int>(screen.width_in_pixels));
  const int y1 = std::min(ay + h, static_cast<int>(screen.height_in_pixels));
  if (w <= 0 || h <= 0 || x1 <= x0 || y1 <= y0) return std::nullopt;
  // The pixels are read as 32-bit words in LSB-first order; a server with the other byte order
  // gives no picture.
  if (xcb_get_setup(conn.raw())->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return std::nullopt;

  const auto cookie =
      xcb_get_image(conn.raw(), XCB_IMAGE_FORMAT_Z_PIXMAP, conn.root(),
                    static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y0),
                    static_cast<std::uint16_t>(x1 - x0), static_cast<std::uint16_t>(y1 - y0), ~0u);
  auto reply = conn.await<xcb_get_image_reply_t>(cookie.sequence);
  if (!reply || bitsPerPixel(conn.raw(), (*reply)->depth) != 32) return std::nullopt;
  const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply->get()));
  const int rw = x1 - x0;
  // The copy below takes rows as packed at rw words each, so the reply must hold at least rw ×
  // rows × 4 bytes.
  if (xcb_get_image_data_length(reply->get()) < rw * (y1 - y0) * 4) return std::nullopt;

  // The opaque black fill is what the parts outside the root keep.
  ArgbImage image(w, h, 0xFF000000u);
  for (int y = y0; y < y1; ++y) {
    const std::uint32_t* src = data + static_cast<std::size_t>(y - y0) * rw;
    // Setting the top byte makes every pixel opaque, whatever that byte held in the reply.
    for (int x = x0; x < x1; ++x) image.at(x - ax, y - ay) = src[x - x0] | 0xFF000000u;
  }
  return image;
}

SurfacePtr blurredSurface(const ArgbImage& picture, int radius) {
  const ArgbImage image = blurred(picture, radius);
  const int w = image.width;
  const int h = image.height;
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // cairo needs a flush before its data is written directly and mark_dirty after.
  cairo_surface_flush(surface.get());
  unsigned char* out = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  // The copy goes row by row because cairo's stride may be wider than w × 4.
  for (int y = 0; y < h; ++y) {
    std::memcpy(out + static_cast<std::size_t>(y) * stride,
                image.pixels.data() + static_cast<std::size_t>(y) * w,
                static_cast<std::size_t>(w) * 4);
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

}  // namespace nimbra::x11
