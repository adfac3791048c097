/*
 * Draws a checkable tile for one preset: a liquid surface, an outline, the preset's symbol and its
 * translated name. Clicking it applies the preset through the controller. The tile refreshes
 * itself on preset, customization and language signals and repaints on appearance changes.
 * `refresh` recomputes `active_`, and `paintEvent` reads it to choose the tint, the outline and
 * the weight.
 */
#include "ui/panel/PresetTile.h"

#include <QPainter>
#include <string>

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/GlassPainter.h"
#include "ui/theme/Icons.h"

namespace nimbra::ui {
namespace {

constexpr double kRadius = 12;
constexpr double kSymbolPoints = 17;
constexpr double kSpacing = 8;

}  // namespace

PresetTile::PresetTile(ModelBinding& binding, NimbraPreset preset, QWidget* parent)
    : QAbstractButton(parent), binding_(binding), preset_(preset) {
  // The object name joins "presetTile." with the preset's raw value.
  setObjectName(QStringLiteral("presetTile.%1").arg(QString::fromUtf8(rawValue(preset).data())));
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setCheckable(true);
  connect(this, &QAbstractButton::clicked, this, [this] {
    binding_.controller().applyPreset(preset_);
    // A click on the active tile changes nothing in the model; the mark must
    // not follow the button's own toggle.
    refresh();
  });
  connect(&binding_, &ModelBinding::controllerChanged, this, [this](ControllerProperty p) {
    if (p == ControllerProperty::preset || p == ControllerProperty::presetCustomized) refresh();
  });
  connect(&binding_, &ModelBinding::languageChanged, this, &PresetTile::refresh);
  connect(&binding_, &ModelBinding::appearanceChanged, this, [this] { update(); });
  refresh();
}

// The active tile's outline is twice as thick: 1.2 against 0.6.
double PresetTile::outlineWidth() const { return active_ ? 1.2 : 0.6; }

void PresetTile::refresh() {
  const auto& c = binding_.controller();
  // `active_` comes from the model, and the checked state is set from it. A click's own toggle is
  // always overwritten by the next refresh.
  active_ = presetTileActive(preset_, c.preset(), c.presetCustomized());
  setChecked(active_);
  // The `ui::` qualifier is needed because QAbstractButton's member `text()` would otherwise hide
  // the free function.
  setText(ui::text(binding_, std::string(rawValue(preset_))));
  setAccessibleName(text());
  setAccessibleDescription(ui::text(binding_, std::string(subtitle(preset_))));
  update();
}

void PresetTile::paintEvent(QPaintEvent*) {
  // The style is built on each paint from the binding, so an appearance change only needs
  // `update()`.
  const ViewStyle style = ViewStyle::of(binding_);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(rect());
  LiquidSurfaceParams surface{kRadius, style.light, std::nullopt};
  // Only the active tile gets a tint: the style's selected colour.
  if (active_) surface.tint = style.selected();
  paintLiquidSurface(painter, area, surface);

  QColor outline = active_ ? style.accent() : style.stroke();
  if (active_) outline.setAlphaF(style.light ? 0.38f : 0.55f);
  strokeRoundedOutline(painter, area, kRadius, outline, outlineWidth());

  const QColor ink = active_ ? style.accent() : style.primary();
  const QFont font = uiFont(12, active_ ? QFont::DemiBold : QFont::Medium);
  const double textHeight = QFontMetricsF(font).height();
  // The symbol, the gap and the text line are centred as one block. For example, a 64-pixel tile
  // with a 15-pixel line gives a top of (64 − (17 + 8 + 15)) / 2 = 12.
  const double top = (height() - (kSymbolPoints + kSpacing + textHeight)) / 2;
  paintSymbol(painter, QRectF(0, top, width(), kSymbolPoints), symbol(preset_), ink, kSymbolPoints);
  painter.setFont(font);
  painter.setPen(ink);
  painter.drawText(QRectF(0, top + kSymbolPoints + kSpacing, width(), textHeight), Qt::AlignCenter,
                   text());
}

}  // namespace nimbra::ui
