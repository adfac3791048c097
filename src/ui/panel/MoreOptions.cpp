/*
 * Builds a collapsible card. The toggle paints a chevron, an icon, a title, and a right-aligned
 * summary cut to fit. A click flips setExpanded, which shows or hides the advanced area and turns
 * the chevron between 0 and 90 degrees, animated only while the card is visible. The advanced area
 * is built once and holds the session control, the screen options, the ignore-current-app button,
 * the update-check button and the shortcut hint, with spaced dividers between the first parts.
 * refresh re-applies texts and colours on language or appearance changes. refreshIgnore also runs
 * when the controller reports a new current app or a changed ignore list.
 */
#include "ui/panel/MoreOptions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <string>

#include "model/TextKey.h"
#include "ui/ModelBinding.h"
#include "ui/ShortcutKeys.h"
#include "ui/ViewStyle.h"
#include "ui/panel/PanelControls.h"
#include "ui/panel/ScreenOptions.h"
#include "ui/panel/SessionControl.h"
#include "ui/panel/UpdateCheckButton.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/GlassPainter.h"
#include "ui/theme/Icons.h"

namespace nimbra::ui {
namespace {

constexpr double kRadius = 17;
constexpr int kTurnMs = 180;
constexpr int kToggleHeight = 42;
// The program's global shortcut as a Linux keyboard names it.
constexpr const char* kShortcutHint = textKey("Ctrl Alt Super F  ·  Toggle focus");

// A divider with room above and below.
QWidget* spacedDivider(Divider* divider, int space, QWidget* parent) {
  // The box's top and bottom margins give the divider its space above and below.
  auto* box = new QWidget(parent);
  auto* stack = new QVBoxLayout(box);
  stack->setContentsMargins(0, space, 0, space);
  stack->addWidget(divider);
  return box;
}

}  // namespace

MoreOptionsToggle::MoreOptionsToggle(QWidget* parent)
    : QAbstractButton(parent), turn_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("moreOptions.toggle"));
  setMinimumHeight(kToggleHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  turn_->setDuration(kTurnMs);
  turn_->setEasingCurve(QEasingCurve::InOutQuad);
  // Every animation step stores the angle and repaints, and paintEvent reads angle_ when it draws.
  connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    angle_ = v.toDouble();
    update();
  });
}

void MoreOptionsToggle::setOpen(bool open, bool animate) {
  const double target = open ? 90 : 0;
  // Stopping first means a turn in progress cannot overwrite a jump. It also means a reversed turn
  // starts from wherever the chevron is: a close at 45 degrees runs from 45 to 0 over the full 180
  // ms.
  turn_->stop();
  if (!animate) {
    angle_ = target;
    update();
    return;
  }
  turn_->setStartValue(angle_);
  turn_->setEndValue(target);
  turn_->start();
}

void MoreOptionsToggle::setTexts(const QString& title, const QString& contents) {
  setText(title);
  contents_ = contents;
  update();
}

void MoreOptionsToggle::setLight(bool light) {
  light_ = light;
  update();
}

QSize MoreOptionsToggle::sizeHint() const { return {300, kToggleHeight}; }

void MoreOptionsToggle::paintEvent(QPaintEvent*) {
  const ViewStyle style = ViewStyle::of(light_);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double mid = height() / 2.0;
  // The chevron turns about its own centre.
  painter.save();
  // The chevron is drawn in a 14×14 box centred on the origin. After the move to (7, mid), the
  // rotation turns it about that point.
  painter.translate(7, mid);
  painter.rotate(angle_);
  paintSymbol(painter, QRectF(-7, -7, 14, 14), "chevron.right", style.ink(), 13);
  painter.restore();
  // The chevron takes 14, then a gap of 9, so the 18-wide icon starts at 23 and the title at 23 +
  // 18 + 9 = 50.
  double x = 14 + 9;
  paintSymbol(painter, QRectF(x, mid - 9, 18, 18), "slider.horizontal.3", style.bronze(), 17);
  x += 18 + 9;
  const QFont title = uiFont(13, QFont::DemiBold);
  painter.setFont(title);
  painter.setPen(style.ink());
  const double titleWidth = QFontMetricsF(title).horizontalAdvance(text());
  painter.drawText(QRectF(x, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   text());
  x += titleWidth + 10;
  painter.setFont(uiFont(10));
  painter.setPen(style.subInk());
  // The summary gets whatever width is left after the title and a gap of 10. It is cut with an
  // ellipsis to fit and aligned to the right.
  const QRectF rest(x, 0, width() - x, height());
  painter.drawText(
      rest, Qt::AlignRight | Qt::AlignVCenter,
      QFontMetricsF(painter.font()).elidedText(contents_, Qt::ElideRight, rest.width()));
}

MoreOptions::MoreOptions(ModelBinding& binding, QWidget* parent)
    : LiquidSurface(parent), binding_(binding), toggle_(new MoreOptionsToggle(this)) {
  setObjectName(QStringLiteral("moreOptions"));
  setCornerRadius(kRadius);
  auto* stack = new QVBoxLayout;
  stack->setSpacing(0);
  stack->addWidget(toggle_);
  stack->addWidget(advanced_ = buildAdvanced());
  setContent(stack);
  setContentsMargins(15, 9, 15, 9);
  // The advanced area starts hidden; setExpanded is the only code that shows it.
  advanced_->setVisible(false);
  connect(toggle_, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });

  // Only these two properties affect the ignore button; other controller changes are skipped here.
  connect(&binding_, &ModelBinding::controllerChanged, this, [this](ControllerProperty p) {
    if (p == ControllerProperty::currentApp || p == ControllerProperty::ignoredApps) {
      refreshIgnore();
    }
  });
  connect(&binding_, &ModelBinding::languageChanged, this, &MoreOptions::refresh);
  connect(&binding_, &ModelBinding::appearanceChanged, this, &MoreOptions::refresh);
  refresh();
}

QWidget* MoreOptions::buildAdvanced() {
  auto* area = new QWidget(this);
  area->setObjectName(QStringLiteral("moreOptions.advanced"));
  auto* stack = new QVBoxLayout(area);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  stack->addWidget(spacedDivider(firstDivider_ = new Divider(area), 11, area));
  stack->addWidget(session_ = new SessionControl(binding_, area));
  stack->addWidget(spacedDivider(secondDivider_ = new Divider(area), 10, area));
  stack->addWidget(screens_ = new ScreenOptions(binding_, area));
  stack->addWidget(spacedDivider(thirdDivider_ = new Divider(area), 10, area));

  ignore_ = new QToolButton(area);
  ignore_->setObjectName(QStringLiteral("ignoreCurrentApp"));
  ignore_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ignore_->setAutoRaise(true);
  ignore_->setCursor(Qt::PointingHandCursor);
  connect(ignore_, &QToolButton::clicked, this,
          [this] { binding_.controller().ignoreCurrentApp(); });
  stack->addWidget(ignore_, 0, Qt::AlignLeft);

  stack->addSpacing(10);
  update_ = new UpdateCheckButton(binding_, UpdateCheckButton::Look::borderless, 11, area);
  stack->addWidget(update_, 0, Qt::AlignLeft);

  stack->addSpacing(10);
  shortcut_ = new QLabel(area);
  shortcut_->setObjectName(QStringLiteral("shortcutHint"));
  stack->addWidget(shortcut_);
  return area;
}

void MoreOptions::setExpanded(bool expanded) {
  // An unchanged value returns early, so the chevron does not restart and no signal is emitted.
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  advanced_->setVisible(expanded);
  // While the card is hidden the chevron jumps straight to its angle instead of animating.
  toggle_->setOpen(expanded, isVisible());
  toggle_->setAccessibleDescription(
      ui::text(binding_, expanded ? "Hide advanced controls" : "Show advanced controls"));
  Q_EMIT expandedChanged(expanded);
}

void MoreOptions::refresh() {
  const ViewStyle style = ViewStyle::of(binding_);
  setLight(style.light);
  toggle_->setLight(style.light);
  toggle_->setTexts(ui::text(binding_, "More options"),
                    ui::text(binding_, "Timer · Apps · Shortcuts"));
  // The accessible name follows the translated title on every refresh.
  toggle_->setAccessibleName(toggle_->text());
  toggle_->setAccessibleDescription(
      ui::text(binding_, expanded_ ? "Hide advanced controls" : "Show advanced controls"));
  firstDivider_->setColor(style.border());
  secondDivider_->setColor(style.border());
  thirdDivider_->setColor(style.border());
  screens_->refresh(style);
  shortcut_->setText(withDesktopShortcut(ui::text(binding_, kShortcutHint)));
  setLabelLook(shortcut_, uiFont(10, QFont::Normal, FontDesign::monospaced), style.subInk());
  ignore_->setStyleSheet(borderlessButtonStyleSheet(style, 11));
  ignore_->setIconSize(QSize(14, 14));
  ignore_->setIcon(symbolIcon("eye.slash", style.accentDark(), 14));
  // Runs last, so the ignore button's text follows the new language too.
  refreshIgnore();
  update();
}

void MoreOptions::refreshIgnore() {
  auto& c = binding_.controller();
  const std::string name = c.currentAppName();
  // When the name equals kNoCurrentApp, it is translated for display and the button is disabled.
  const bool none = name == kNoCurrentApp;
  // The stand-in name is the program's own text; a real one is data.
  const std::string shown = none ? ui::text(binding_, name).toStdString() : name;
  ignore_->setText(
      formatted(binding_, c.currentAppIsIgnored() ? "Include %@" : "Ignore %@", shown));
  ignore_->setAccessibleName(ignore_->text());
  ignore_->setEnabled(!none);
}

void MoreOptions::paintEvent(QPaintEvent* event) {
  // The surface paints its glass first, and the outline is then stroked on top of it.
  LiquidSurface::paintEvent(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  strokeRoundedOutline(painter, QRectF(rect()), kRadius, ViewStyle::of(light()).stroke(), 0.8);
}

}  // namespace nimbra::ui
