/*
 * Provides a tool button that asks the binding's updater to check for updates, drawn borderless or
 * bordered. It refreshes itself in its constructor and again on updatesChanged, languageChanged
 * and appearanceChanged. Each refresh rereads the updater to set the text, tooltip, enabled state
 * and icon.
 */
#include "ui/panel/UpdateCheckButton.h"

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/panel/PanelControls.h"
#include "ui/theme/Icons.h"

namespace nimbra::ui {

UpdateCheckButton::UpdateCheckButton(ModelBinding& binding, Look look, double points,
                                     QWidget* parent)
    : QToolButton(parent), binding_(binding), look_(look), points_(points) {
  setObjectName(QStringLiteral("checkForUpdates"));
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setCursor(Qt::PointingHandCursor);
  setAutoRaise(look == Look::borderless);
  connect(this, &QToolButton::clicked, this, [this] { binding_.updates().checkForUpdates(); });
  connect(&binding_, &ModelBinding::updatesChanged, this, &UpdateCheckButton::refresh);
  connect(&binding_, &ModelBinding::languageChanged, this, &UpdateCheckButton::refresh);
  connect(&binding_, &ModelBinding::appearanceChanged, this, &UpdateCheckButton::refresh);
  refresh();
}

void UpdateCheckButton::refresh() {
  const ViewStyle style = ViewStyle::of(binding_);
  const auto& updates = binding_.updates();
  setText(ui::text(binding_, "Check for Updates…"));
  setAccessibleName(text());
  // With an invalid configuration, the tooltip says why instead of repeating the label.
  setToolTip(updates.configurationIsValid() ? text()
                                            : ui::text(binding_, "Update feed not configured."));
  setEnabled(updates.canCheckForUpdates());
  // The icon is three pixels larger than the point size, truncated: 11.5 points gives 14.
  const int px = static_cast<int>(points_ + 3);
  setIconSize(QSize(px, px));
  QColor ink = style.accentDark();
  // The icon's color is fixed when it is drawn, so a disabled button gets an icon at 55% alpha to
  // look dimmed.
  if (!isEnabled()) ink.setAlphaF(0.55f);
  setIcon(symbolIcon("arrow.triangle.2.circlepath", ink, px));
  if (look_ == Look::borderless) {
    setStyleSheet(borderlessButtonStyleSheet(style, points_));
  } else {
    // The bordered sheet targets QPushButton selectors; renaming the type makes the same rules
    // apply to this QToolButton.
    setStyleSheet(QString(borderedButtonStyleSheet(style, points_))
                      .replace(QStringLiteral("QPushButton"), QStringLiteral("QToolButton")));
  }
}

}  // namespace nimbra::ui
