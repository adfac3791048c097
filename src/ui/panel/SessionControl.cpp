/*
 * Builds the focus-session widget: a header with the title and remaining time, over a row of two
 * quick-start buttons, a stretch, then play/pause and reset. Clicks call the controller directly.
 * A controllerChanged signal updates only the time text on sessionRemaining and only the
 * play/pause button on sessionIsRunning. languageChanged and appearanceChanged rerun the full
 * refresh, which ends in refreshRunning. The widget refreshes itself in its constructor, so it
 * needs no outside refresh call.
 */
#include "ui/panel/SessionControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/panel/PanelControls.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"

namespace nimbra::ui {
namespace {

// Pixel size shared by the tool buttons' icon size and the symbol icons that refresh and
// refreshRunning draw into them.
constexpr int kIconPx = 15;

// Makes a button that starts a session of `minutes`, with an object name such as "session.25min"
// for 25. Its text is left empty until refresh. The lambda holds the binding by reference, and the
// connection lives only as long as `parent`.
QPushButton* durationButton(ModelBinding& binding, int minutes, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QStringLiteral("session.%1min").arg(minutes));
  button->setCursor(Qt::PointingHandCursor);
  QObject::connect(button, &QPushButton::clicked, parent,
                   [&binding, minutes] { binding.controller().startSession(minutes); });
  return button;
}

// Makes an auto-raised tool button with no icon, tooltip or accessible name; refresh and
// refreshRunning fill those in.
QToolButton* iconButton(const char* name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setIconSize(QSize(kIconPx, kIconPx));
  return button;
}

}  // namespace

SessionControl::SessionControl(ModelBinding& binding, QWidget* parent)
    : QWidget(parent),
      binding_(binding),
      title_(new SymbolLabel("timer", this)),
      time_(new QLabel(this)),
      short_(durationButton(binding, 25, this)),
      long_(durationButton(binding, 50, this)),
      playPause_(iconButton("session.playPause", this)),
      reset_(iconButton("session.reset", this)) {
  setObjectName(QStringLiteral("sessionControl"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(10);
  auto* header = new QHBoxLayout;
  header->addWidget(title_, 1);
  time_->setObjectName(QStringLiteral("session.time"));
  header->addWidget(time_);
  stack->addLayout(header);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addWidget(short_);
  buttons->addWidget(long_);
  buttons->addStretch(1);
  buttons->addWidget(playPause_);
  buttons->addWidget(reset_);
  stack->addLayout(buttons);

  connect(playPause_, &QToolButton::clicked, this, [this] {
    auto& c = binding_.controller();
    // One button toggles: a running session is paused, and otherwise startSession is called with
    // no length.
    if (c.sessionIsRunning()) {
      c.pauseSession();
    } else {
      c.startSession();
    }
  });
  connect(reset_, &QToolButton::clicked, this, [this] { binding_.controller().resetSession(); });
  connect(&binding_, &ModelBinding::controllerChanged, this, [this](ControllerProperty p) {
    // Only the text is rewritten here; the font and color that refresh set on the label stay as
    // they are.
    if (p == ControllerProperty::sessionRemaining) {
      time_->setText(QString::fromStdString(binding_.controller().sessionTimeLabel()));
    } else if (p == ControllerProperty::sessionIsRunning) {
      refreshRunning();
    }
  });
  connect(&binding_, &ModelBinding::languageChanged, this, &SessionControl::refresh);
  connect(&binding_, &ModelBinding::appearanceChanged, this, &SessionControl::refresh);
  refresh();
}

void SessionControl::refresh() {
  const ViewStyle style = ViewStyle::of(binding_);
  title_->setText(text(binding_, "Focus session"));
  title_->setLook(uiFont(12, QFont::DemiBold), defaultTextColor(style), defaultTextColor(style));
  time_->setText(QString::fromStdString(binding_.controller().sessionTimeLabel()));
  setLabelLook(time_, uiFont(17, QFont::Medium, FontDesign::monospaced), style.bronze());
  // Both quick-start labels come from one "%@ min" format filled with the minutes as text, so
  // these numbers must match the 25 and 50 given to durationButton.
  short_->setText(formatted(binding_, "%@ min", "25"));
  long_->setText(formatted(binding_, "%@ min", "50"));
  for (QPushButton* button : {short_, long_}) {
    // The spoken name repeats the visible text, so it follows the language after each refresh.
    button->setAccessibleName(button->text());
    button->setStyleSheet(borderedButtonStyleSheet(style, 11));
  }
  reset_->setToolTip(text(binding_, "Reset focus session"));
  reset_->setAccessibleName(reset_->toolTip());
  reset_->setIcon(symbolIcon("arrow.counterclockwise", style.accentDark(), kIconPx));
  for (QToolButton* button : {playPause_, reset_}) {
    button->setStyleSheet(borderlessButtonStyleSheet(style, 12));
  }
  // The play/pause icon and tooltip depend on the running state, so refresh hands them to
  // refreshRunning instead of setting them itself.
  refreshRunning();
}

void SessionControl::refreshRunning() {
  const ViewStyle style = ViewStyle::of(binding_);
  const bool running = binding_.controller().sessionIsRunning();
  // The icon shows the action a click will take: pause while running, play otherwise.
  playPause_->setIcon(
      symbolIcon(running ? "pause.fill" : "play.fill", style.accentDark(), kIconPx));
  playPause_->setToolTip(text(binding_, running ? "Pause focus session" : "Resume focus session"));
  playPause_->setAccessibleName(playPause_->toolTip());
}

}  // namespace nimbra::ui
