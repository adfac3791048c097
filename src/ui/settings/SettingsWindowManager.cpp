/*
 * Creates the settings window the first time show is called and keeps it afterwards. The
 * navigation belongs to the manager, so the selected page outlives any one window. create picks
 * the desktop's frame or a frameless window with its own title area, centres the window on the
 * screen under the pointer, and wires Close and language changes. show sets the page first and
 * then brings the window forward.
 */
#include "ui/settings/SettingsWindowManager.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/settings/SettingsNavigation.h"
#include "ui/settings/SettingsTitleArea.h"
#include "ui/settings/SettingsView.h"

namespace nimbra::ui {

SettingsWindowManager::SettingsWindowManager(ModelBinding& binding, QObject* parent, Frame frame)
    : QObject(parent), binding_(binding), frame_(frame), navigation_(new SettingsNavigation(this)) {}

// The window is created without a parent, so the manager deletes it; the QPointer is null if the
// window is already gone.
SettingsWindowManager::~SettingsWindowManager() { delete window_.data(); }

SettingsView* SettingsWindowManager::view() const {
  return window_ ? window_->findChild<SettingsView*>() : nullptr;
}

void SettingsWindowManager::create() {
  const bool ownFrame = frame_ == Frame::own;
  auto* window =
      new QWidget(nullptr, ownFrame ? Qt::Window | Qt::FramelessWindowHint : Qt::Window);
  window->setObjectName(QStringLiteral("settingsWindow"));
  window->setWindowTitle(text(binding_, "BRISVAL NIMBRA \u2014 Settings"));
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  int titleHeight = 0;
  if (ownFrame) {
    auto* title = new SettingsTitleArea(binding_, window);
    // The title area paints the window's title but does not otherwise notice when it changes, so
    // it is repainted on every change.
    connect(window, &QWidget::windowTitleChanged, title, qOverload<>(&QWidget::update));
    layout->addWidget(title);
    titleHeight = SettingsTitleArea::kHeight;
  }
  layout->addWidget(new SettingsView(binding_, *navigation_, window));
  // The title area's height is added to the view's minimum, so the content keeps its full minimum
  // size.
  window->setMinimumSize(SettingsView::kMinWidth, SettingsView::kMinHeight + titleHeight);
  // Centred once, on the screen under the pointer; later shows keep the
  // place the user gave it.
  const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  // Falls back to an area of the window's own size when no screen is found, which places the
  // window at 0, 0.
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, kWidth, kHeight);
  // On an available area of 1920 × 1080 at the origin, the window lands at (515, 215) with a size
  // of 890 × 650.
  window->setGeometry(
      QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(kWidth, kHeight), area));
  auto* close = new QShortcut(QKeySequence::Close, window);
  close->setContext(Qt::WindowShortcut);
  connect(close, &QShortcut::activated, window, &QWidget::close);
  // The lambda runs only after window_ has been set below, because the signal cannot fire while
  // create is still running.
  connect(&binding_, &ModelBinding::languageChanged, window,
          [this] { window_->setWindowTitle(text(binding_, "BRISVAL NIMBRA \u2014 Settings")); });
  window_ = window;
}

void SettingsWindowManager::show(int page) {
  // The page is set before create, so a new view starts on the requested page and needs no extra
  // refresh.
  navigation_->setSelection(page);
  if (!window_) create();
  // A window left open on another desktop is mapped again, which puts it on
  // the desktop the user is on.
  if (window_->isVisible() && !window_->isActiveWindow() && !window_->isMinimized()) {
    // Hiding and showing again maps the window anew. A window that is active or minimized skips
    // this step.
    window_->hide();
  }
  // Clears the minimized flag so the following show brings the window back at its own size.
  window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

}  // namespace nimbra::ui
