#include "backends/x11/CutoutMask.h"

#include <numbers>

#include "backends/pixels/CutoutRaster.h"

namespace nimbra::x11 {
namespace {

void roundedRect(cairo_t* cr, const pixels::PixelHole& h) {
  const double r = h.radius;
  const double w = h.x1 - h.x0;
  const double ht = h.y1 - h.y0;
  if (r <= 0) {
    cairo_rectangle(cr, h.x0, h.y0, w, ht);
    return;
  }
  constexpr double q = std::numbers::pi / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, h.x1 - r, h.y0 + r, r, -q, 0);
  cairo_arc(cr, h.x1 - r, h.y1 - r, r, 0, q);
  cairo_arc(cr, h.x0 + r, h.y1 - r, r, q, 2 * q);
  cairo_arc(cr, h.x0 + r, h.y0 + r, r, 2 * q, 3 * q);
  cairo_close_path(cr);
}

}  // namespace

void drawCutout(cairo_t* cr, const Cutout& cutout, double panelHeight) {
  // One unit per pixel; the buffer's size does not matter to the path.
  const pixels::RasterGeometry geometry{0, 0, 1.0, panelHeight};
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  const Rect& b = cutout.bounds;
  cairo_rectangle(cr, b.x, panelHeight - (b.y + b.height), b.width, b.height);
  // A hole only clears inside the bounds: outside them the even-odd rule
  // would fill it instead.
  cairo_clip_preserve(cr);
  for (const pixels::PixelHole& hole : pixels::holesInBuffer(cutout, geometry)) {
    roundedRect(cr, hole);
  }
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace nimbra::x11
