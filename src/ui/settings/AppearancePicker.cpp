/*
 * Draws the appearance picker: a header, a caption, and one checkable segment for each entry of
 * kAllAppearanceModes, set on a rounded LiquidSurface track. A segment click only asks the binding
 * to set the mode. The check marks and the look change when the binding's appearanceChanged signal
 * runs refresh, which checks the segment whose mode equals the current one, unchecks the others
 * and rewrites the caption. Each segment paints itself from the ViewStyle last given to setLook,
 * and it shrinks and then elides its name when the name does not fit.
 */
#include "ui/settings/AppearancePicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "model/TextKey.h"
#include "ui/ModelBinding.h"
#include "ui/panel/PanelControls.h"
#include "ui/settings/SettingsBlocks.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/GlassPainter.h"
#include "ui/theme/LiquidSurface.h"

namespace nimbra::ui {
namespace {

constexpr double kTrackRadius = 10;
constexpr double kSegmentRadius = 8;
// Long names shrink to this share of their size before they are cut short.
constexpr double kMinimumScale = 0.86;

// The identifier serves as a text key for the mode's display name and as the suffix of the
// segment's object name.
std::string modeKey(NimbraAppearanceMode mode) {
  return std::string(appearanceModeIdentifier(mode));
}

}  // namespace

AppearanceSegment::AppearanceSegment(NimbraAppearanceMode mode, QWidget* parent)
    : QAbstractButton(parent), mode_(mode) {
  setObjectName(QStringLiteral("appearance.") + QString::fromStdString(modeKey(mode)));
  setCheckable(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AppearanceSegment::setLook(const ViewStyle& style) {
  style_ = style;
  update();
}

QSize AppearanceSegment::sizeHint() const { return {80, kHeight}; }

void AppearanceSegment::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool current = isChecked();
  const QRectF area(rect());
  // Only the current mode gets the selected ground, and a keyboard-focused segment adds an accent
  // outline on top of it.
  if (current) painter.fillPath(roundedPath(area, kSegmentRadius), style_.selected());
  if (keyboardFocus(*this))
    strokeRoundedOutline(painter, area, kSegmentRadius, style_.accent(), 1.5);
  const QFont::Weight weight = current ? QFont::DemiBold : QFont::Medium;
  QFont font = uiFont(12, weight);
  // The 8 px taken off match the 4 px inset on each side of the drawing rectangle below.
  const double room = area.width() - 8;
  const double wide = QFontMetricsF(font).horizontalAdvance(text());
  // For example, with 72 px of room and a name 80 px wide, 72 / 80 = 0.9 is above 0.86, so the
  // font becomes 10.8 points and the name fits. A name 100 px wide gives 0.72, so the font stops
  // at 0.86 × 12 = 10.32 points and the name is elided. When room is 0 or less, no scaling
  // happens.
  if (wide > room && room > 0) font = uiFont(12 * std::max(kMinimumScale, room / wide), weight);
  painter.setFont(font);
  painter.setPen(current ? style_.primary() : style_.secondary());
  painter.drawText(area.adjusted(4, 0, -4, 0), Qt::AlignCenter,
                   painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(room)));
}

AppearancePicker::AppearancePicker(ModelBinding& binding, QWidget* parent)
    : QWidget(parent),
      binding_(binding),
      header_(new SymbolLabel("circle.lefthalf.filled", this)),
      track_(new LiquidSurface(this)),
      caption_(pageLabel("appearanceCaption", this)) {
  setObjectName(QStringLiteral("appearancePicker"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(10);
  stack->addWidget(header_);
  track_->setObjectName(QStringLiteral("appearanceSegments"));
  track_->setCornerRadius(kTrackRadius);
  track_->setPadding(3);
  auto* row = new QHBoxLayout;
  row->setSpacing(3);
  // The segments follow the order of kAllAppearanceModes and are indexed up to the three slots in
  // segments_.
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    auto* segment = new AppearanceSegment(kAllAppearanceModes[i], track_);
    // Every open view, this one included, takes the new look on the
    // binding's signal.
    connect(segment, &QAbstractButton::clicked, this,
            [this, segment] { binding_.setAppearanceMode(segment->mode()); });
    segments_[i] = segment;
    row->addWidget(segment, 1);
  }
  track_->setContent(row);
  stack->addWidget(track_);
  stack->addWidget(caption_);
  connect(&binding_, &ModelBinding::appearanceChanged, this, &AppearancePicker::refresh);
  connect(&binding_, &ModelBinding::languageChanged, this, &AppearancePicker::refresh);
  refresh();
}

QString AppearancePicker::caption(ModelBinding& binding, NimbraAppearanceMode mode,
                                  bool desktopDark) {
  // In automatic mode the caption names the look the desktop has now, translated, rather than the
  // mode itself.
  if (mode == NimbraAppearanceMode::automatic) {
    const std::string now = desktopDark ? textKey("Dark") : textKey("Light");
    return formatted(binding, "Follows the system settings automatically \u00b7 Currently %@",
                     text(binding, now).toStdString());
  }
  return formatted(binding, "Use %@ for NIMBRA, regardless of the system settings.",
                   text(binding, modeKey(mode)).toStdString());
}

void AppearancePicker::refresh() {
  const ViewStyle style = ViewStyle::of(binding_);
  const auto mode = binding_.appearance().mode();
  header_->setText(text(binding_, "App appearance"));
  header_->setLook(uiFont(12, QFont::DemiBold), style.primary(), style.secondary());
  track_->setLight(style.light);
  for (AppearanceSegment* segment : segments_) {
    segment->setText(text(binding_, modeKey(segment->mode())));
    segment->setAccessibleName(segment->text());
    // Exactly the segment matching the model's mode is checked; the overridden nextCheckState
    // keeps clicks from changing this.
    segment->setChecked(segment->mode() == mode);
    segment->setLook(style);
  }
  // Only darkAqua counts as dark; every other desktop appearance makes the caption say Light.
  const bool desktopDark = binding_.appearance().desktopAppearance() == AppearanceName::darkAqua;
  caption_->setText(caption(binding_, mode, desktopDark));
  setLabelLook(caption_, uiFont(11), style.secondary());
}

}  // namespace nimbra::ui
