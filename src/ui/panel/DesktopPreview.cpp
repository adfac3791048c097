/*
 * Draws a miniature desktop card in a fixed paint order, with later layers covering earlier ones:
 * a diagonal gradient ground, then two tilted back windows, then, in the dark style only, the fog,
 * tint and grain layers. A focused window, a badge and an outline follow. previewLayers turns the
 * backdrop mode, frost strength and dim opacity into the set of layers to draw. The widget asks
 * for that set again on every paint, reading the current controller values. When the layers carry
 * a blur radius, the back windows are drawn into an offscreen image, blurred, and copied onto the
 * card, so the blur softens nothing else. The card's rounded clip holds every layer inside the
 * card until the final outline.
 */
#include "ui/panel/DesktopPreview.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

#include "model/NimbraColor.h"
#include "model/NimbraIntensity.h"
#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/theme/Artwork.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/GlassPainter.h"
#include "ui/theme/Icons.h"

namespace nimbra::ui {

namespace {

constexpr double kCardRadius = 16;
constexpr double kCardLine = 0.8;

QColor withAlpha(QColor c, double alpha) {
  c.setAlphaF(float(c.alphaF() * alpha));
  return c;
}

// One of the two windows behind: its size, fill and tilt.
struct BackWindow {
  QSizeF size;
  QColor fill;
  double degrees;
};

void paintBackWindows(QPainter& p, const QRectF& card, const ViewStyle& style) {
  const auto& dark = kNimbraDarkStyle;
  const BackWindow first =
      style.light ? BackWindow{{138, 88}, withAlpha(QColor::fromRgbF(0.87f, 0.90f, 0.94f), 0.8), -5}
                  : BackWindow{{140, 86}, withAlpha(toQColor(dark.softSurface), 0.84), -5};
  const BackWindow second =
      style.light ? BackWindow{{133, 86}, withAlpha(QColor::fromRgbF(0.89f, 0.92f, 0.95f), 0.89), 5}
                  : BackWindow{{133, 84}, withAlpha(toQColor(dark.softSurface), 0.84), 5};
  // A negative spacing makes the two windows overlap. On a 352-wide dark card the row is 140 - 17
  // + 133 = 256 wide, so left starts at 176 - 128 = 48. The first centre is then 118, and the
  // second is 171 + 66.5 = 237.5.
  const double spacing = style.light ? -16 : -17;
  const double rowWidth = first.size.width() + spacing + second.size.width();
  double left = card.center().x() - rowWidth / 2;
  for (const BackWindow& w : {first, second}) {
    const QPointF centre(left + w.size.width() / 2, card.center().y());
    // Each window saves and restores the painter, so its translate and rotate never carry over to
    // the next window or to the caller.
    p.save();
    p.translate(centre);
    // Negative degrees turn anticlockwise on screen.
    p.rotate(w.degrees);
    // The shape is centred on the origin, so the rotation turns each window about its own centre.
    const QRectF shape(QPointF(-w.size.width() / 2, -w.size.height() / 2), w.size);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedPath(shape, 11), w.fill);
    if (!style.light) {
      strokeRoundedOutline(p, shape, 11, withAlpha(toQColor(dark.stroke), 0.6), 0.8);
    }
    p.restore();
    left += w.size.width() + spacing;
  }
}

// The windows behind, drawn apart so that the backdrop's blur can soften
// them and nothing else.
void paintBlurredBackWindows(QPainter& p, const QRectF& card, const ViewStyle& style,
                             double blurRadius) {
  // The layer is sized in device pixels. A 352×156 card at ratio 2 gives a 704×312 image. Without
  // a paint device the ratio is taken as 1.
  const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  QImage layer((card.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(ratio);
  // A new QImage holds uninitialised memory, so it is cleared to transparent before the windows
  // are drawn and blurred.
  layer.fill(Qt::transparent);
  {
    // This painter lives in its own scope, so it has finished with the image before blurImage and
    // drawImage use it.
    QPainter lp(&layer);
    // paintBackWindows works in card coordinates; the shift maps the card's top-left corner to the
    // image origin.
    lp.translate(-card.topLeft());
    paintBackWindows(lp, card, style);
  }
  // The radius is given in logical units and is scaled to device pixels, like the image itself.
  blurImage(layer, blurRadius * ratio);
  p.drawImage(card.topLeft(), layer);
}

void paintTreatment(QPainter& p, const QRectF& card, const PreviewLayers& layers,
                    const std::string& tintHex, const QImage& grain) {
  // Fog, tint and grain are each drawn only when their optional is set; the value is that layer's
  // opacity. They are drawn in this order, so the tint lies over the fog.
  const QPainterPath shape = roundedPath(card, kCardRadius);
  if (layers.fog) p.fillPath(shape, withAlpha(toQColor(kNimbraDarkStyle.background), *layers.fog));
  if (layers.tint)
    p.fillPath(shape, withAlpha(toQColor(NimbraColor::nimbraColor(tintHex)), *layers.tint));
  // Grain is skipped when the artwork bitmap came back null.
  if (layers.grain && !grain.isNull()) {
    p.save();
    // fillRect covers the whole rectangle, corners included. Intersecting with the rounded shape
    // keeps the corners clean and keeps the card clip already set.
    p.setClipPath(shape, Qt::IntersectClip);
    p.setOpacity(*layers.grain);
    p.fillRect(card, QBrush(grain));
    p.restore();
  }
}

void paintTrafficLights(QPainter& p, const QRectF& bar, bool light) {
  const std::array<QColor, 3> dots =
      light
          ? std::array{QColor::fromRgbF(0.91f, 0.58f, 0.57f), QColor::fromRgbF(0.92f, 0.76f, 0.48f),
                       QColor::fromRgbF(0.52f, 0.75f, 0.59f)}
          : std::array{QColor::fromRgbF(0.91f, 0.59f, 0.59f), QColor::fromRgbF(0.91f, 0.76f, 0.51f),
                       QColor::fromRgbF(0.54f, 0.74f, 0.64f)};
  // Three 6-wide dots spaced 5 apart. Their left edges sit at 12, 23 and 34 from the bar's left.
  double x = bar.left() + 12;
  for (const QColor& c : dots) {
    p.setBrush(c);
    p.drawEllipse(QRectF(x, bar.center().y() - 3, 6, 6));
    x += 6 + 5;
  }
}

void paintFocusedWindow(QPainter& p, const QRectF& card, const ViewStyle& style) {
  // A 192×119 frame, centred horizontally and lifted 4 above the card's centre. On a 156-high card
  // it runs from y 14.5 to 133.5.
  const QRectF frame(card.center().x() - 96, card.center().y() - 4 - 59.5, 192, 119);
  const bool light = style.light;
  paintColoredShadow(p, frame, 12, style.shadow(), light ? 12 : 13, light ? 7 : 8);
  const QPainterPath shape = roundedPath(frame, 12);
  p.save();
  // The clip gives the bar and the capsules the frame's rounded corners. It is released at
  // restore, before the outline is stroked, so the stroke is not cut.
  p.setClipPath(shape, Qt::IntersectClip);
  p.fillRect(frame, light ? QColor(Qt::white) : style.surface());
  const QRectF bar(frame.left(), frame.top(), frame.width(), 28);
  p.fillRect(bar, style.softSurface());
  // With no pen, the dots and capsules are filled without an outline.
  p.setPen(Qt::NoPen);
  paintTrafficLights(p, bar, light);
  // Three lines of text, as capsules.
  struct Line {
    double width, height;
    QColor color;
  };
  const Line lines[] = {{97, 5, withAlpha(style.accent(), light ? 0.45 : 0.67)},
                        {140, 4, style.stroke()},
                        {112, 4, style.stroke()}};
  // Capsules start 12 below the bar. With heights 5, 4 and 4 and a gap of 9, their tops sit at 12,
  // 26 and 39 below the bar. A radius of half the height gives them round ends.
  double y = bar.bottom() + 12;
  for (const Line& l : lines) {
    p.setBrush(l.color);
    p.drawRoundedRect(QRectF(frame.left() + 13, y, l.width, l.height), l.height / 2, l.height / 2);
    y += l.height + 9;
  }
  p.restore();
  strokeRoundedOutline(p, frame, 12, style.stroke(), 1);
}

void paintBadge(QPainter& p, const QRectF& card, const ViewStyle& style, const QString& label) {
  const QFont font = withTracking(uiFont(8, QFont::Bold, FontDesign::rounded), 1.2);
  const QFontMetricsF metrics(font);
  const double iconSide = 8;
  const double textWidth = metrics.horizontalAdvance(label);
  const double contentHeight = std::max(iconSide, metrics.height());
  // Padding of 11, the icon, a gap of 5, the text, then 11 again. The height is 6 plus the larger
  // of the icon and the font height, plus 6. The badge is centred 56 below the card's centre.
  const QSizeF size(11 + iconSide + 5 + textWidth + 11, 6 + contentHeight + 6);
  const QRectF badge(card.center().x() - size.width() / 2,
                     card.center().y() + 56 - size.height() / 2, size.width(), size.height());
  const QColor ink = toQColor(style.light ? kNimbraLightStyle.accent : kNimbraDarkStyle.primary);
  const double radius = size.height() / 2;
  p.fillPath(roundedPath(badge, radius),
             toQColor(style.light ? kNimbraLightStyle.surface : kNimbraDarkStyle.selected));
  strokeRoundedOutline(p, badge, radius, style.stroke(), 0.8);
  const QRectF icon(badge.left() + 11, badge.center().y() - iconSide / 2, iconSide, iconSide);
  paintSymbol(p, icon, "circle.dotted.circle.fill", ink, iconSide);
  p.setFont(font);
  p.setPen(ink);
  // The text box starts 5 past the icon and is 2 wider than the measured advance.
  p.drawText(QRectF(icon.right() + 5, badge.top(), textWidth + 2, badge.height()),
             Qt::AlignLeft | Qt::AlignVCenter, label);
}

}  // namespace

PreviewLayers previewLayers(bool light, BackdropMode mode, double frostStrength,
                            double dimOpacity) {
  // Every layer starts absent and blurRadius starts at 0, so the light style returns a set that
  // makes paintEvent draw sharp back windows and no treatment.
  PreviewLayers layers;
  if (light) return layers;
  if (usesFrost(mode)) {
    // The blur radius is 13 scaled by blurOpacity, and the fog is 85% of fogOpacity, both from the
    // same frost strength.
    layers.blurRadius = 13 * NimbraIntensity::blurOpacity(frostStrength);
    layers.fog = NimbraIntensity::fogOpacity(frostStrength) * 0.85;
  }
  if (usesTint(mode)) layers.tint = dimOpacity;
  // Grain appears only in color mode with a positive dim, at 72% of it. A dim of 0.5 gives grain
  // opacity 0.36. tint, by contrast, is set whenever the mode uses a tint, even at 0.
  if (mode == BackdropMode::color && dimOpacity > 0) layers.grain = dimOpacity * 0.72;
  return layers;
}

DesktopPreview::DesktopPreview(ModelBinding& binding, QWidget* parent)
    : QWidget(parent),
      binding_(binding),
      grain_(artworkBitmap(binding.model().resourcesDirectory(), "NimbraSandGrain")) {
  setObjectName("desktopPreview");
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(text(binding_, "Preview of the selected focus treatment"));
  connect(&binding_, &ModelBinding::controllerChanged, this, [this] { update(); });
  connect(&binding_, &ModelBinding::appearanceChanged, this, [this] { update(); });
  // The accessible name is translated when it is set, so a language change must set it again as
  // well as repaint.
  connect(&binding_, &ModelBinding::languageChanged, this, [this] {
    setAccessibleName(text(binding_, "Preview of the selected focus treatment"));
    update();
  });
}

bool DesktopPreview::lightStyle() const { return ViewStyle::of(binding_).light; }

PreviewLayers DesktopPreview::layers() const {
  const NimbraController& c = binding_.controller();
  return previewLayers(lightStyle(), c.backdropMode(), c.frostStrength(), c.dimOpacity());
}

QSize DesktopPreview::sizeHint() const { return QSize(352, kHeight); }

void DesktopPreview::paintEvent(QPaintEvent*) {
  const ViewStyle style = ViewStyle::of(binding_);
  const PreviewLayers treatment = layers();
  const QRectF card(rect());
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // One rounded clip covers every layer below until setClipping(false), so nothing spills past the
  // card's corners.
  p.setClipPath(roundedPath(card, kCardRadius));
  QLinearGradient desktop(card.topLeft(), card.bottomRight());
  desktop.setColorAt(0, style.light ? QColor(Qt::white) : toQColor(kNimbraDarkStyle.softSurface));
  desktop.setColorAt(1, style.light ? toQColor(kNimbraLightStyle.softSurface)
                                    : toQColor(kNimbraDarkStyle.background));
  p.fillPath(roundedPath(card, kCardRadius), desktop);
  // A positive radius is the only switch for the offscreen blur; otherwise the back windows are
  // painted directly.
  if (treatment.blurRadius > 0) {
    paintBlurredBackWindows(p, card, style, treatment.blurRadius);
  } else {
    paintBackWindows(p, card, style);
  }
  // previewLayers already returns nothing for light, but this test also skips reading the tint
  // colour there.
  if (!style.light) {
    paintTreatment(p, card, treatment, binding_.controller().tintHex(), grain_);
  }
  paintFocusedWindow(p, card, style);
  paintBadge(p, card, style, text(binding_, "YOUR FOCUS"));
  // Clipping is turned off before the outline, so the half of the stroke outside the card's edge
  // is not cut away.
  p.setClipping(false);
  strokeRoundedOutline(p, card, kCardRadius, style.stroke(), kCardLine);
}

}  // namespace nimbra::ui
