/*
 * Builds a row of StyleSegment buttons, one per BackdropMode in allCases order, over a liquid
 * surface with a thin outline. A click writes the mode through the binding and then runs the
 * `wrote` callback. The click does not move the selection mark; refresh does, by reading the
 * controller's current mode and setting each segment's text, spoken texts and selected state. Both
 * paint events use the colors and light flag that the last refresh stored.
 */
#include "ui/panel/StyleSelector.h"

#include <QHBoxLayout>
#include <QPainter>
#include <string>
#include <utility>

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/GlassPainter.h"

namespace nimbra::ui {
namespace {

constexpr double kSurfaceRadius = 11;
constexpr double kHighlightRadius = 8;
constexpr double kOutlineWidth = 0.8;
// Margin around the segments inside the surface, so the highlight's 8-pixel corners sit within the
// surface's 11-pixel corners.
constexpr int kInset = 4;

}  // namespace

StyleSegment::StyleSegment(BackdropMode mode, double points, int height, QWidget* parent)
    : QAbstractButton(parent), mode_(mode), points_(points) {
  setObjectName(QStringLiteral("styleSegment.%1").arg(QString::fromUtf8(rawValue(mode).data())));
  setFixedHeight(height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  // Checked is how assistive technology hears "selected"; the click itself
  // writes the mode, and refresh() sets the mark from the model.
  setCheckable(true);
}

// The colors are stored for paintEvent, and update schedules the repaint with them.
void StyleSegment::refresh(const ViewStyle& style, bool selected) {
  selected_ = selected;
  setChecked(selected);
  text_ = style.primary();
  highlight_ = style.selected();
  update();
}

void StyleSegment::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Only the selected segment gets the rounded highlight, which fills its whole rectangle.
  if (selected_) painter.fillPath(roundedPath(QRectF(rect()), kHighlightRadius), highlight_);
  // A selected segment also draws its name in a heavier weight.
  painter.setFont(uiFont(points_, selected_ ? QFont::DemiBold : QFont::Medium));
  painter.setPen(text_);
  painter.drawText(rect(), Qt::AlignCenter, text());
}

StyleSelector::StyleSelector(ModelBinding& binding, double points, int segmentHeight,
                             std::function<void()> wrote, QWidget* parent)
    : QWidget(parent), binding_(binding), wrote_(std::move(wrote)) {
  setObjectName(QStringLiteral("backgroundStyle"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kInset, kInset, kInset, kInset);
  row->setSpacing(4);
  for (BackdropMode mode : allCases<BackdropMode>()) {
    auto* segment = new StyleSegment(mode, points, segmentHeight, this);
    connect(segment, &QAbstractButton::clicked, this, [this, mode] {
      binding_.setBackdropMode(mode);
      wrote_();
    });
    row->addWidget(segment, 1);
    segments_.push_back(segment);
  }
}

void StyleSelector::refresh(const ViewStyle& style) {
  light_ = style.light;
  stroke_ = style.stroke();
  setAccessibleName(ui::text(binding_, "Background style"));
  const BackdropMode current = binding_.controller().backdropMode();
  for (StyleSegment* segment : segments_) {
    const std::string raw(rawValue(segment->mode()));
    const bool selected = segment->mode() == current;
    // The mode's raw value doubles as the translation key for the segment's visible name.
    const QString name = ui::text(binding_, raw);
    segment->setText(name);
    // The spoken name carries the style's name in the user's language too.
    segment->setAccessibleName(formatted(binding_, "%@ background style", name.toStdString()));
    segment->setAccessibleDescription(ui::text(binding_, selected ? "Selected" : "Not selected"));
    segment->refresh(style, selected);
  }
  // Repaints the surface behind the segments with the newly stored light flag and stroke color.
  update();
}

void StyleSelector::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(rect());
  paintLiquidSurface(painter, area, LiquidSurfaceParams{kSurfaceRadius, light_, std::nullopt});
  strokeRoundedOutline(painter, area, kSurfaceRadius, stroke_, kOutlineWidth);
}

}  // namespace nimbra::ui
