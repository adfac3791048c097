#include "ui/tray/PanelPopup.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/panel/MenuContentView.h"

namespace nimbra::ui {

namespace {

// Space between the icon and the panel.
constexpr int kGap = 4;

QScreen* screenHolding(const QRect& area) {
  if (auto* screen = QGuiApplication::screenAt(area.center())) return screen;
  return QGuiApplication::primaryScreen();
}

Qt::WindowFlags windowFlagsFor(PanelPopup::Kind kind) {
  switch (kind) {
    case PanelPopup::Kind::popup:
      return Qt::Popup | Qt::FramelessWindowHint;
    case PanelPopup::Kind::placed:
      return Qt::Tool | Qt::FramelessWindowHint;
    case PanelPopup::Kind::window:
      break;
  }
  return Qt::Window;
}

}  // namespace

PanelPopup::PanelPopup(ModelBinding& binding, Kind kind, bool translucent, QWidget* parent)
    : QWidget(parent, windowFlagsFor(kind)),
      kind_(kind),
      translucent_(translucent),
      content_(new MenuContentView(binding, this)) {
  setObjectName("panelWindow");
  setAttribute(Qt::WA_DeleteOnClose);
  // Must be set before the native window exists; a change of the desktop's
  // compositing therefore builds a new window.
  setAttribute(Qt::WA_TranslucentBackground, translucent);
  setWindowTitle(text(binding, "BRISVAL NIMBRA"));
  setAccessibleName(text(binding, "BRISVAL NIMBRA"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content_);
  content_->setTranslucentGlass(translucent);
  connect(content_, &MenuContentView::quitRequested, this, &QWidget::close);
}

PanelPopup::~PanelPopup() = default;

QRect PanelPopup::placement(QSize size, QRect anchor, QPoint cursor, QRect available) {
  if (anchor.isEmpty()) anchor = QRect(cursor, QSize(1, 1));
  const bool upper = anchor.center().y() < available.center().y();
  QRect frame(QPoint(anchor.center().x() - size.width() / 2,
                     upper ? anchor.bottom() + 1 + kGap : anchor.top() - kGap - size.height()),
              size);
  const auto clampInto = [&](QRect r) {
    r.moveLeft(std::clamp(r.left(), available.left(),
                          std::max(available.left(), available.right() + 1 - r.width())));
    r.moveTop(std::clamp(r.top(), available.top(),
                         std::max(available.top(), available.bottom() + 1 - r.height())));
    return r;
  };
  frame = clampInto(frame);
  if (frame.intersects(anchor)) {
    // A side panel: the panel opens beside the icon instead of over it.
    const bool left = anchor.center().x() < available.center().x();
    frame.moveLeft(left ? anchor.right() + 1 + kGap : anchor.left() - kGap - size.width());
    frame.moveTop(anchor.center().y() - size.height() / 2);
    frame = clampInto(frame);
  }
  return frame;
}

void PanelPopup::sizeFor(const QRect& available) {
  const int height = MenuContentView::panelHeight(
      available.isEmpty() ? std::nullopt : std::optional(available.height()));
  content_->setFixedHeight(height);
  setFixedSize(MenuContentView::kWidth, height);
}

void PanelPopup::openNear(QRect anchor) {
  const QPoint cursor = QCursor::pos();
  QScreen* screen = screenHolding(anchor.isEmpty() ? QRect(cursor, QSize(1, 1)) : anchor);
  const QRect available = screen ? screen->availableGeometry() : QRect();
  sizeFor(available);
  if (screen) setGeometry(placement(size(), anchor, cursor, available));
  present();
}

void PanelPopup::openAsWindow() {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect();
  sizeFor(available);
  if (screen) move(available.center() - rect().center());
  present();
}

void PanelPopup::openPlaced(QRect anchor) {
  QScreen* screen = anchor.isEmpty() ? QGuiApplication::primaryScreen() : screenHolding(anchor);
  // The desktop keeps the panel inside the work area; the screen is all a
  // Wayland client knows.
  const QRect area = screen ? screen->geometry() : QRect();
  sizeFor(area);
  const QRect frame = anchor.isEmpty() ? QRect(area.center() - rect().center(), size())
                                       : placement(size(), anchor, anchor.center(), area);
  present();
  Q_EMIT placeRequested(frame);
}

void PanelPopup::present() {
  Q_EMIT windowCreated(winId());
  show();
  raise();
  activateWindow();
  Q_EMIT opened();
}

void PanelPopup::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PanelPopup::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (kind_ != Kind::placed || event->type() != QEvent::ActivationChange) return;
  // Another window took the focus: the panel goes as a popup would. Only
  // once it had the focus, which it gets a little after it shows.
  if (isActiveWindow()) {
    wasActive_ = true;
  } else if (wasActive_) {
    close();
  }
}

void PanelPopup::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Hidden by a click outside, by the window manager or by close(): the panel
  // goes either way and is built afresh when it opens again.
  if (closedOnce_) return;
  closedOnce_ = true;
  Q_EMIT closed();
  close();
}

}  // namespace nimbra::ui
