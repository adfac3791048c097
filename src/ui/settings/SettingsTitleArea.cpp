/*
 * Draws a title bar for a frameless settings window: the window's title centred between margins, a
 * round close button at the trailing edge, and mouse handling to move the window and toggle it
 * maximized. refresh reads the look, direction and texts from the model and repositions the
 * button. It runs at construction and on every change of language or appearance, and resizeEvent
 * repositions the button as the width changes. The window title itself is read from the top-level
 * window on each paint.
 */
#include "ui/settings/SettingsTitleArea.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "ui/ModelBinding.h"
#include "ui/panel/PanelControls.h"
#include "ui/theme/Fonts.h"

namespace nimbra::ui {
namespace {

constexpr int kButton = 24;
constexpr int kButtonMargin = 8;

// A round close button with a cross, in the window's look.
class CloseButton final : public QAbstractButton {
 public:
  explicit CloseButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("titleArea.close"));
    setFixedSize(kButton, kButton);
    setCursor(Qt::ArrowCursor);
    // Tab focus only: a mouse click on the button does not take focus away from the page.
    setFocusPolicy(Qt::TabFocus);
  }
  void setLook(const ViewStyle& style) {
    style_ = style;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = style_.subInk();
    // Three strengths of one tint: 0.30 while pressed, 0.20 under the pointer or with focus, 0.10
    // otherwise.
    fill.setAlphaF(isDown() ? 0.30f : underMouse() || hasFocus() ? 0.20f : 0.10f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // Inset by one pixel so the antialiased edge of the circle is not clipped by the widget's
    // bounds.
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    painter.setPen(QPen(style_.ink(), 1.5, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = QRectF(rect()).center();
    const double arm = 4;
    painter.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
    painter.drawLine(c + QPointF(-arm, arm), c + QPointF(arm, -arm));
  }
  // underMouse changes on enter and leave, so the button must repaint to show or drop its hover
  // tint.
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }

 private:
  ViewStyle style_;
};

}  // namespace

SettingsTitleArea::SettingsTitleArea(ModelBinding& binding, QWidget* parent)
    : QWidget(parent), binding_(binding), close_(new CloseButton(this)) {
  setObjectName(QStringLiteral("titleArea"));
  setFixedHeight(kHeight);
  // Acts on the top-level window rather than on this widget, so the window's own close handling
  // runs.
  connect(close_, &QAbstractButton::clicked, this, [this] { window()->close(); });
  connect(&binding_, &ModelBinding::languageChanged, this, [this] { refresh(); });
  connect(&binding_, &ModelBinding::appearanceChanged, this, [this] { refresh(); });
  refresh();
}

void SettingsTitleArea::refresh() {
  style_ = ViewStyle::of(binding_);
  // Setting the direction first matters, because placeCloseButton reads it to choose the side.
  setLayoutDirection(readingDirection(binding_));
  close_->setAccessibleName(text(binding_, "Close"));
  close_->setToolTip(text(binding_, "Close"));
  static_cast<CloseButton*>(close_)->setLook(style_);
  placeCloseButton();
  update();
}

void SettingsTitleArea::resizeEvent(QResizeEvent*) { placeCloseButton(); }

void SettingsTitleArea::placeCloseButton() {
  // GNOME puts the close button at the end of the title bar: the right, or
  // the left when the window reads right to left.
  const int x = layoutDirection() == Qt::RightToLeft ? kButtonMargin : width() - kButtonMargin - kButton;
  close_->move(x, (kHeight - kButton) / 2);
}

void SettingsTitleArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), style_.background());
  painter.setPen(style_.border());
  painter.drawLine(0, height() - 1, width(), height() - 1);
  painter.setFont(uiFont(11.5, QFont::DemiBold));
  painter.setPen(defaultTextColor(style_));
  // Keeps 2 × 8 + 24 = 40 pixels free on both sides, so the title stays centred whichever side
  // holds the button.
  const QRect room = rect().adjusted(2 * kButtonMargin + kButton, 0, -(2 * kButtonMargin + kButton), 0);
  painter.drawText(room, Qt::AlignCenter,
                   painter.fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, room.width()));
}

void SettingsTitleArea::mousePressEvent(QMouseEvent* event) {
  // The desktop moves the window, as it would by its own title bar.
  if (event->button() == Qt::LeftButton && window()->windowHandle() &&
      window()->windowHandle()->startSystemMove()) {
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void SettingsTitleArea::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  QWidget* w = window();
  // XOR flips only the maximized flag and leaves any other state bits as they are.
  w->setWindowState(w->windowState() ^ Qt::WindowMaximized);
  event->accept();
}

}  // namespace nimbra::ui
