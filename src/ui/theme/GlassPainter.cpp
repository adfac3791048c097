/*
 * Paints the glass look with QPainter: rounded paths and outlines, blurred drop shadows, the
 * layered liquid surface and the window canvas. A shadow is a coloured copy of the rounded shape,
 * padded by blurPad on every side and blurred by three box passes in each direction. It is kept in
 * a static map keyed by size, corner, blur and colour, so repainting the same card reuses one
 * image. A full surface is drawn back to front as shadow, then wash, material and tint, then rim.
 * Colours and measurements come from the style tables, and the eyebrow helpers derive the
 * section-title font, colour and text.
 */
#include "ui/theme/GlassPainter.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "preferences/NimbraTheme.h"
#include "ui/ViewStyle.h"
#include "ui/theme/Fonts.h"

namespace nimbra::ui {

namespace {

// One box pass along rows (or, with `vertical`, columns) of premultiplied
// ARGB pixels, every channel alike.
void boxPass(QImage& image, int half, bool vertical) {
  const int w = image.width();
  const int h = image.height();
  // `lines` counts the rows or columns to process, and `length` is the number of pixels along each
  // one.
  const int lines = vertical ? w : h;
  const int length = vertical ? h : w;
  const int window = 2 * half + 1;
  // Each line is copied first because results are written back in place. Reading neighbours that
  // were already averaged would blur twice.
  std::vector<uint32_t> line(static_cast<size_t>(length));
  auto* bits = reinterpret_cast<uint32_t*>(image.bits());
  // The stride is in 32-bit pixels, because bytesPerLine can include padding past the visible
  // width.
  const auto stride = size_t(image.bytesPerLine() / 4);
  for (int l = 0; l < lines; ++l) {
    auto at = [&](int i) -> uint32_t& {
      return vertical ? bits[size_t(i) * stride + size_t(l)] : bits[size_t(l) * stride + size_t(i)];
    };
    for (int i = 0; i < length; ++i) line[size_t(i)] = at(i);
    int sum[4] = {0, 0, 0, 0};
    auto add = [&](int i, int sign) {
      if (i < 0 || i >= length) return;  // transparent beyond the edges
      const uint32_t p = line[size_t(i)];
      // Each of the four bytes is summed separately. With premultiplied pixels, averaging the
      // bytes averages the colour and alpha consistently.
      for (int c = 0; c < 4; ++c) sum[c] += sign * int((p >> (8 * c)) & 0xff);
    };
    // This primes the window with pixels -half to half-1. The loop adds i+half before each output,
    // so pixel i averages i-half to i+half: with half 2, five pixels.
    for (int i = -half; i < half; ++i) add(i, 1);
    for (int i = 0; i < length; ++i) {
      add(i + half, 1);
      uint32_t out = 0;
      // The division rounds to nearest, e.g. (sum + 2) / 5 for a window of 5. Positions past the
      // edges count as zero, so edges fade toward transparent.
      for (int c = 0; c < 4; ++c) out |= uint32_t((sum[c] + window / 2) / window) << (8 * c);
      at(i) = out;
      // The leftmost pixel leaves the window only after pixel i is written.
      add(i - half, -1);
    }
  }
}

// The margin is the blur rounded up plus two pixels: a blur of 6.3 gives a pad of 9.
int blurPad(double blurRadius) { return int(std::ceil(blurRadius)) + 2; }

// The blurred shape, coloured, cached by size, corner, blur and colour: the
// same cards are drawn again on every repaint.
const QImage& shadowImage(QSize size, double radius, double blurRadius, QRgb color) {
  using Key = std::tuple<int, int, int, int, QRgb>;
  static std::map<Key, QImage> cache;
  // Radius and blur are keyed in eighths of a pixel, so tiny floating-point differences share an
  // entry; 12.5 becomes 100.
  const Key key{size.width(), size.height(), int(std::lround(radius * 8)),
                int(std::lround(blurRadius * 8)), color};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  // Past 64 entries the whole map is emptied rather than evicting one entry. The returned
  // reference is therefore only good until the next call, and the caller uses it at once.
  if (cache.size() > 64) cache.clear();
  const int pad = blurPad(blurRadius);
  // The image is larger than the shape by `pad` on every side, giving the blur room to spread.
  QImage image(size + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedPath(QRectF(pad, pad, size.width(), size.height()), radius),
               QColor::fromRgba(color));
  }
  blurImage(image, blurRadius);
  return cache.emplace(key, std::move(image)).first->second;
}

QColor rgba(const RgbColor& c) { return toQColor(c); }

}  // namespace

QPainterPath roundedPath(const QRectF& rect, double radius) {
  QPainterPath path;
  // The corner is clamped to half the shorter side: a 30×20 rect asked for radius 16 gets 10, a
  // pill shape. A negative radius becomes square corners.
  const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
  path.addRoundedRect(rect, r, r);
  return path;
}

void strokeRoundedOutline(QPainter& painter, const QRectF& rect, double radius, const QColor& color,
                          double lineWidth) {
  const double half = lineWidth / 2;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(color, lineWidth));
  // Insetting by half the width puts the stroke's outer edge on `rect`. Shrinking the radius by
  // the same amount keeps the curves concentric: width 2 and radius 12 give a path radius of 11.
  painter.drawPath(roundedPath(rect.adjusted(half, half, -half, -half), radius - half));
  painter.restore();
}

void blurImage(QImage& image, double radius) {
  // Radii at or below 0.01 leave the image unchanged.
  if (radius <= 0.01 || image.isNull()) return;
  // boxPass reads raw 32-bit pixels in this format, so any other format is converted first.
  if (image.format() != QImage::Format_ARGB32_Premultiplied) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  // Three box passes of half-width h spread like a Gaussian of sigma ~ h;
  // a shadow of radius r fades out over about r, i.e. two sigma.
  const int half = std::max(1, int(std::lround(radius / 2)));
  // Radius 10 gives half 5, a window of 11 pixels, applied three times along rows and three times
  // along columns.
  for (int pass = 0; pass < 3; ++pass) {
    boxPass(image, half, false);
    boxPass(image, half, true);
  }
}

ShadowOverflow shadowOverflow(const SurfaceShadow& shadow) {
  const double pad = blurPad(shadow.radius);
  // The result is left, top, right, bottom. Moving the shadow down shortens its reach above and
  // lengthens it below: radius 10 and offset 4 give pad 12, top 8, bottom 16. The top never goes
  // below zero.
  return {pad, std::max(0.0, pad - shadow.offsetY), pad, pad + shadow.offsetY};
}

void paintColoredShadow(QPainter& painter, const QRectF& rect, double radius, const QColor& color,
                        double blurRadius, double offsetY) {
  if (color.alpha() == 0 || rect.isEmpty()) return;
  // The size is rounded to whole pixels for the cache key, while the position keeps its fraction.
  const QSize size(int(std::lround(rect.width())), int(std::lround(rect.height())));
  const QImage& image = shadowImage(size, radius, blurRadius, color.rgba());
  const int pad = blurPad(blurRadius);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The image carries `pad` of margin, so it is drawn that far up and left, then moved down by the
  // offset.
  painter.drawImage(QPointF(rect.x() - pad, rect.y() - pad + offsetY), image);
  painter.restore();
}

void paintDropShadow(QPainter& painter, const QRectF& rect, double radius,
                     const SurfaceShadow& shadow) {
  QColor black(Qt::black);
  black.setAlphaF(float(shadow.opacity));
  paintColoredShadow(painter, rect, radius, black, shadow.radius, shadow.offsetY);
}

QColor materialColor(bool light) {
  QColor c = rgba(paletteFor(light).surface);
  c.setAlphaF(light ? 0.6f : 0.55f);
  return c;
}

void paintLiquidSurfaceBack(QPainter& painter, const QRectF& rect, const LiquidSurfaceParams& p) {
  // The look, chosen by the glass flag and the light mode, decides the wash order, the tint
  // opacity and the shadow.
  const auto& look = LiquidSurfaceStyle::look(p.glassEffect, p.light);
  const QPainterPath path = roundedPath(rect, p.radius);
  QColor wash(Qt::white);
  wash.setAlphaF(float(look.whiteWash));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The white wash goes either under the material or over it, never both, depending on the look.
  if (look.washBehindGlass) painter.fillPath(path, wash);
  painter.fillPath(path, materialColor(p.light));
  // The tint is drawn only when one is given and the look's opacity is positive. Its alpha is
  // multiplied: tint alpha 0.5 under opacity 0.4 gives 0.2.
  if (p.tint && look.tintOpacity > 0) {
    QColor tint = *p.tint;
    tint.setAlphaF(float(look.tintOpacity * p.tint->alphaF()));
    painter.fillPath(path, tint);
  }
  if (!look.washBehindGlass) painter.fillPath(path, wash);
  painter.restore();
}

void paintLiquidRim(QPainter& painter, const QRectF& rect, double radius, bool light) {
  const auto& stops = light ? LiquidRimStyle::light : LiquidRimStyle::dark;
  QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
  for (size_t i = 0; i < stops.size(); ++i) {
    // The stops are spread evenly from top-left to bottom-right; three stops land at 0, 0.5 and 1.
    gradient.setColorAt(double(i) / double(stops.size() - 1), rgba(stops[i]));
  }
  const double half = LiquidRimStyle::lineWidth / 2;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QBrush(gradient), LiquidRimStyle::lineWidth));
  painter.drawPath(roundedPath(rect.adjusted(half, half, -half, -half), radius - half));
  painter.restore();
}

void paintLiquidSurface(QPainter& painter, const QRectF& rect, const LiquidSurfaceParams& p) {
  // This is the back-to-front order a widget splits up: shadow behind, back layers under content,
  // rim on top.
  paintDropShadow(painter, rect, p.radius, LiquidSurfaceStyle::look(p.glassEffect, p.light).shadow);
  paintLiquidSurfaceBack(painter, rect, p);
  paintLiquidRim(painter, rect, p.radius, p.light);
}

void paintCanvas(QPainter& painter, const QRectF& rect, bool light) {
  const CanvasLook& look = light ? LiquidCanvasStyle::light : LiquidCanvasStyle::dark;
  QLinearGradient linear(rect.topLeft(), rect.bottomRight());
  for (size_t i = 0; i < look.gradient.size(); ++i) {
    linear.setColorAt(double(i) / double(look.gradient.size() - 1), rgba(look.gradient[i]));
  }
  // The glow sits on the top-right corner when the look trails, otherwise on the top-left.
  const QPointF centre = look.glow.centredTrailing ? rect.topRight() : rect.topLeft();
  // Qt's radial gradient starts at the focal radius and ends at the radius.
  QRadialGradient glow(centre, look.glow.endRadius, centre, look.glow.startRadius);
  QColor clear = rgba(look.glow.from);
  // The glow fades to the same colour at zero alpha.
  clear.setAlpha(0);
  glow.setColorAt(0, rgba(look.glow.from));
  glow.setColorAt(1, clear);
  painter.save();
  // The linear gradient fills first and the glow is laid over it.
  painter.fillRect(rect, linear);
  painter.fillRect(rect, glow);
  painter.restore();
}

QFont eyebrowFont() {
  return withTracking(uiFont(SectionEyebrowStyle::fontSize, QFont::DemiBold, FontDesign::rounded),
                      SectionEyebrowStyle::letterSpacing);
}

QColor eyebrowColor(bool light) { return ViewStyle::of(light).theme(NimbraTheme::eyebrow); }

QString eyebrowText(const QString& localized) { return localized.toUpper(); }

}  // namespace nimbra::ui
