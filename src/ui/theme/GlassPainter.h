#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <optional>

#include "preferences/GlassSurfaces.h"
#include "preferences/ThemePalette.h"

class QPainter;

namespace nimbra::ui {

// Painting of the glass surfaces over QPainter, from the measurements in
// preferences/GlassSurfaces.h. Rectangles are in device-independent pixels.

// A rounded rectangle; the continuous corners of the design are drawn as
// circular ones, which differ by less than a pixel at these radii.
QPainterPath roundedPath(const QRectF& rect, double radius);

// The same shape inset by half of `lineWidth`, so a stroke of that width
// lies just inside `rect`.
void strokeRoundedOutline(QPainter& painter, const QRectF& rect, double radius, const QColor& color,
                          double lineWidth);

// A soft drop shadow of the rounded shape: black at shadow.opacity, blurred
// by shadow.radius, moved down by shadow.offsetY. It spreads past `rect` by
// shadowOverflow(); the blurred mask is cached per size.
void paintDropShadow(QPainter& painter, const QRectF& rect, double radius,
                     const SurfaceShadow& shadow);
// How far a shadow reaches beyond the rectangle on each side (left, top,
// right, bottom), for widgets that must leave room for it.
struct ShadowOverflow {
  double left, top, right, bottom;
};
ShadowOverflow shadowOverflow(const SurfaceShadow& shadow);

// A shadow of any colour (the preview's focused window takes the palette's
// shadow colour); `blurRadius` and `offsetY` as above.
void paintColoredShadow(QPainter& painter, const QRectF& rect, double radius, const QColor& color,
                        double blurRadius, double offsetY);

// Blurs an image in place (three box passes, close to a Gaussian whose
// spread matches `radius`); the alpha channel is blurred with the colours.
void blurImage(QImage& image, double radius);

// How a liquid surface is drawn.
struct LiquidSurfaceParams {
  double radius = LiquidSurfaceStyle::defaultCornerRadius;
  bool light = true;
  // Drawn only by the glass renderer, at the look's tint opacity.
  std::optional<QColor> tint;
  // The desktop offers a true glass effect; no Linux desktop does, so views
  // leave it off and take the blur material renderer.
  bool glassEffect = false;
};

// The layers behind the content, back to front: the white wash and the
// material (in the renderer's order), the tint where drawn. The drop shadow
// is a separate call, painted behind the whole surface by its owner.
void paintLiquidSurfaceBack(QPainter& painter, const QRectF& rect, const LiquidSurfaceParams& p);
// The rim over the content.
void paintLiquidRim(QPainter& painter, const QRectF& rect, double radius, bool light);
// All layers at once, for surfaces without widget content.
void paintLiquidSurface(QPainter& painter, const QRectF& rect, const LiquidSurfaceParams& p);

// The colour of the blur material's stand-in: the palette's surface, see
// through enough for the canvas to show.
QColor materialColor(bool light);

// The window background: the linear gradient and its radial glow.
void paintCanvas(QPainter& painter, const QRectF& rect, bool light);

// The small upper-case section title.
QFont eyebrowFont();
QColor eyebrowColor(bool light);
QString eyebrowText(const QString& localized);

}  // namespace nimbra::ui
