/*
 * Shared building blocks for the update windows: a label that shows plain text only, and the
 * common frame every dialog starts from.
 */
#include "ui/update/UpdateWindow.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/theme/Fonts.h"

namespace nimbra::ui {

QLabel* plainLabel(const QString& text, const QFont& font, const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setWordWrap(true);
  label->setFont(font);
  return label;
}

QVBoxLayout* frameUpdateDialog(QDialog& dialog, ModelBinding& binding, const QString& heading,
                               int minimumWidth) {
  // The dialog deletes itself when closed, so callers keep only QPointers and never delete it
  // after a normal close.
  dialog.setAttribute(Qt::WA_DeleteOnClose);
  dialog.setWindowTitle(text(binding, "Software Update"));
  // The user's language sets the direction, so in right-to-left languages the stretch and buttons
  // mirror.
  dialog.setLayoutDirection(binding.language().direction() == TextDirection::rightToLeft
                                ? Qt::RightToLeft
                                : Qt::LeftToRight);
  dialog.setMinimumWidth(minimumWidth);
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(22, 20, 22, 18);
  layout->setSpacing(10);
  // The heading is always at index 0 of the returned column. The insert positions in
  // UpdateChoiceDialog count on this.
  layout->addWidget(plainLabel(heading, uiFont(15, QFont::DemiBold), "updateHeading", &dialog));
  return layout;
}

}  // namespace nimbra::ui
