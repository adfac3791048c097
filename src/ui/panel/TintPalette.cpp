/*
 * Builds a header with "Tint palette" and the current hex, over an eight-column grid of TintSwatch
 * buttons, one per entry of NimbraColor::presets. A swatch click writes that preset's hex through
 * the binding and runs `wrote`. refresh then reads the controller's tint, marks the swatch whose
 * hex equals it exactly, and sets tooltips and spoken texts in the user's language. fillTwo fills
 * the one tooltip format that takes two values. Each swatch paints from the colors its own refresh
 * stored.
 */
#include "ui/panel/TintPalette.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/panel/PanelControls.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"

namespace nimbra::ui {
namespace {

// Presets fill rows left to right: index 9 lands in row 1, column 1.
constexpr int kColumns = 8;
constexpr double kSelectedRing = 2.6;
constexpr double kPlainRing = 0.8;

QString fromView(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

// Walks the format one character at a time and tests the known tokens at each position. For
// example, "%@ · %@" with "A" and "B" gives "A · B", and "%2$@ (%1$@)" gives "B (A)". Positional
// tokens do not advance `next`, so "%1$@ %@" gives "A A". A third plain "%@" is copied as it
// stands.
QString fillTwo(const QString& format, const QString& first, const QString& second) {
  QString out;
  int next = 0;  // how many sequential "%@" were filled
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QStringView rest = QStringView(format).mid(i);
    // "%%" is tested first, so "%%@" yields a literal "%@" instead of a value.
    if (rest.startsWith(u"%%")) {
      out += u'%';
      ++i;
    } else if (rest.startsWith(u"%1$@")) {
      out += first;
      // Skips the token's other three characters; the loop's ++i passes the fourth.
      i += 3;
    } else if (rest.startsWith(u"%2$@")) {
      out += second;
      i += 3;
    } else if (rest.startsWith(u"%@") && next < 2) {
      out += next++ == 0 ? first : second;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

TintSwatch::TintSwatch(const NimbraColor::TintPreset& preset, int diameter, QWidget* parent)
    : QAbstractButton(parent), preset_(preset), diameter_(diameter) {
  setObjectName(QStringLiteral("tintSwatch.%1").arg(fromView(preset.name)));
  setFixedHeight(diameter);
  setMinimumWidth(diameter);
  // The width grows with the grid column while the height stays at the diameter; paintEvent
  // centers the circle horizontally.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setCheckable(true);
}

void TintSwatch::refresh(const ViewStyle& style, bool selected) {
  selected_ = selected;
  setChecked(selected);
  ring_ = style.accentDark();
  border_ = defaultTextColor(style);
  // The plain border is the text color at 17% opacity.
  border_.setAlphaF(0.17f);
  update();
}

void TintSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The circle is centered across the width and top-aligned, since the widget is exactly one
  // diameter tall.
  const QRectF circle(QPointF(width() / 2.0 - diameter_ / 2.0, 0), QSizeF(diameter_, diameter_));
  const RgbColor fill = NimbraColor::nimbraColor(preset_.hex);
  painter.setPen(Qt::NoPen);
  painter.setBrush(toQColor(fill));
  painter.drawEllipse(circle);
  // The border lies inside the circle: inset by half its width.
  const double line = selected_ ? kSelectedRing : kPlainRing;
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(selected_ ? ring_ : border_, line));
  // Insetting by half the pen width keeps the stroke within the filled circle: the 2.6 selected
  // ring is drawn 1.3 in from each side.
  painter.drawEllipse(circle.adjusted(line / 2, line / 2, -line / 2, -line / 2));
  if (!selected_) return;
  // The check mark contrasts with the fill: white on dark presets, black on the rest.
  const QColor mark = NimbraColor::isDark(preset_.hex) ? Qt::white : Qt::black;
  paintSymbol(painter, circle, "checkmark", mark, 10);
}

TintPalette::TintPalette(ModelBinding& binding, int swatchDiameter, std::function<void()> wrote,
                         QWidget* parent)
    : QWidget(parent),
      binding_(binding),
      wrote_(std::move(wrote)),
      title_(new QLabel(this)),
      hex_(new QLabel(this)) {
  setObjectName(QStringLiteral("tintPalette"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(7);
  auto* header = new QHBoxLayout;
  header->addWidget(title_);
  header->addStretch(1);
  hex_->setObjectName(QStringLiteral("tintHex"));
  hex_->setFixedWidth(70);
  hex_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  header->addWidget(hex_);
  stack->addLayout(header);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(7);
  grid->setVerticalSpacing(10);
  int index = 0;
  for (const NimbraColor::TintPreset& preset : NimbraColor::presets) {
    auto* swatch = new TintSwatch(preset, swatchDiameter, this);
    connect(swatch, &QAbstractButton::clicked, this, [this, hex = preset.hex] {
      binding_.setTintHex(std::string(hex));
      wrote_();
    });
    grid->addWidget(swatch, index / kColumns, index % kColumns);
    swatches_.push_back(swatch);
    ++index;
  }
  // Equal stretch on every column makes the swatches share the row's width evenly.
  for (int column = 0; column < kColumns; ++column) grid->setColumnStretch(column, 1);
  stack->addLayout(grid);
}

void TintPalette::refresh(const ViewStyle& style) {
  title_->setText(ui::text(binding_, "Tint palette"));
  setLabelLook(title_, uiFont(10.5, QFont::Medium), style.secondary());
  const std::string& tint = binding_.controller().tintHex();
  hex_->setText(QString::fromStdString(tint));
  setLabelLook(hex_, uiFont(10, QFont::Normal, FontDesign::monospaced), style.secondary());
  // The format is translated once per refresh, then filled per swatch by fillTwo because it holds
  // two values.
  const QString help = ui::text(binding_, "%@ · %@");
  for (TintSwatch* swatch : swatches_) {
    const auto& preset = swatch->preset();
    // The comparison is by exact text, so a tint that matches no preset's hex leaves every swatch
    // unselected.
    const bool selected = swatchSelected(preset.hex, tint);
    const QString name = ui::text(binding_, std::string(preset.name));
    swatch->setToolTip(fillTwo(help, name, fromView(preset.hex)));
    swatch->setAccessibleName(formatted(binding_, "%@ tint", name.toStdString()));
    swatch->setAccessibleDescription(ui::text(binding_, selected ? "Selected" : "Not selected"));
    swatch->refresh(style, selected);
  }
}

}  // namespace nimbra::ui
