#include "backends/x11/PanelPainter.h"

#include "backends/x11/GlassLook.h"

namespace nimbra::x11 {
namespace {

void fill(cairo_t* cr, const RgbColor& color) {
  if (!(color.alpha > 0)) return;
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
  cairo_paint(cr);
}

void paintGrain(cairo_t* cr, cairo_surface_t* grain, double alpha) {
  if (!grain || !(alpha > 0)) return;
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(grain);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_set_source(cr, pattern);
  cairo_paint_with_alpha(cr, alpha);
  cairo_pattern_destroy(pattern);
}

}  // namespace

void paintPanel(cairo_t* cr, const PanelPicture& picture) {
  const BackdropLayers& layers = picture.layers;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, picture.width, picture.height);
  cairo_clip(cr);
  cairo_push_group_with_content(cr, CAIRO_CONTENT_COLOR_ALPHA);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (picture.snapshot) {
    cairo_set_source_surface(cr, picture.snapshot, 0, 0);
  } else {
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
  }
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  fill(cr, glassLook(layers.glass).tone);
  if (!layers.mist.hidden) fill(cr, layers.mist.color);
  if (!layers.tint.hidden) fill(cr, layers.tint.color);
  if (!layers.grain.hidden) paintGrain(cr, picture.grain, layers.grain.alpha);
  cairo_pop_group_to_source(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace nimbra::x11
