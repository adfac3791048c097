/*
 * Paints one panel onto `cr`: the snapshot (or transparency) as a base, then the layer tile
 * repeated over it, both drawn into an off-screen group that is then copied onto the target in one
 * step, all clipped to the panel's rectangle.
 */
#include "backends/x11/PanelPainter.h"

#include "backends/pixels/LayerStack.h"

namespace nimbra::x11 {

void paintPanel(cairo_t* cr, const PanelPicture& picture) {
  pixels::ArgbImage tile = pixels::layerTile(picture.layers, picture.grain);
  // The surface only wraps the tile's pixels, rows packed at width × 4 bytes, so `tile` must stay
  // alive until the surface is destroyed at the end.
  cairo_surface_t* tileSurface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(tile.pixels.data()), CAIRO_FORMAT_ARGB32, tile.width,
      tile.height, tile.width * 4);
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, picture.width, picture.height);
  cairo_clip(cr);
  cairo_push_group_with_content(cr, CAIRO_CONTENT_COLOR_ALPHA);
  // SOURCE makes the base replace the group's contents, alpha included, instead of blending over
  // them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (picture.snapshot) {
    cairo_set_source_surface(cr, picture.snapshot, 0, 0);
  } else {
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
  }
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tileSurface);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_set_source(cr, pattern);
  cairo_paint(cr);
  cairo_pattern_destroy(pattern);
  cairo_pop_group_to_source(cr);
  // SOURCE copies the group as it is, so transparent parts replace the target's pixels rather than
  // showing what was there before.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(tileSurface);
}

}  // namespace nimbra::x11
