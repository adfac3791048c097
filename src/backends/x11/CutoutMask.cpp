#include "backends/x11/CutoutMask.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nimbra::x11 {
namespace {

// A rectangle in X's downward coordinates.
struct Box {
  double x, y, w, h;
};

Box flipped(const Rect& r, double panelHeight) {
  return Box{r.x, panelHeight - (r.y + r.height), r.width, r.height};
}

void roundedRect(cairo_t* cr, const Box& b, double radius) {
  const double r = radius > 0 ? std::min(radius, std::min(b.w, b.h) / 2) : 0;
  if (r <= 0) {
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    return;
  }
  constexpr double q = std::numbers::pi / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, b.x + b.w - r, b.y + r, r, -q, 0);
  cairo_arc(cr, b.x + b.w - r, b.y + b.h - r, r, 0, q);
  cairo_arc(cr, b.x + r, b.y + b.h - r, r, q, 2 * q);
  cairo_arc(cr, b.x + r, b.y + r, r, 2 * q, 3 * q);
  cairo_close_path(cr);
}

}  // namespace

void drawCutout(cairo_t* cr, const Cutout& cutout, double panelHeight) {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  const Box bounds = flipped(cutout.bounds, panelHeight);
  cairo_rectangle(cr, bounds.x, bounds.y, bounds.w, bounds.h);
  // A hole only clears inside the bounds: outside them the even-odd rule
  // would fill it instead.
  cairo_clip_preserve(cr);
  for (const Rect& hole : cutout.holes)
    roundedRect(cr, flipped(hole, panelHeight), cutout.cornerRadius);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace nimbra::x11
