/*
 * Builds one question window and reports the user's answer through a single callback. The
 * constructor fills the column from frameUpdateDialog: the message, then a spacing and the button
 * row. setNotes and setNotesLink add their widgets later, between the message and the buttons. A
 * button click reports its index and accepts. reject reports the dismissed index. finishWith
 * empties answer_ as it calls it, so at most one answer is ever given. A close the program itself
 * asks for disarms first, so it gives no answer.
 */
#include "ui/update/UpdateChoiceDialog.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/theme/Fonts.h"
#include "ui/update/UpdateWindow.h"

namespace nimbra::ui {

UpdateChoiceDialog::UpdateChoiceDialog(ModelBinding& binding, const QString& heading,
                                       const QString& message, std::vector<Button> buttons,
                                       int dismissed, std::function<void(int)> answer)
    : binding_(binding),
      layout_(frameUpdateDialog(*this, binding, heading, 420)),
      dismissed_(dismissed),
      answer_(std::move(answer)) {
  // Index 1 of the column, right under the heading. setNotes inserts at index 2 because of this.
  layout_->addWidget(plainLabel(message, uiFont(12), "updateMessage", this));

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
    auto* button = new QPushButton(buttons[i].label, this);
    button->setObjectName(QString::fromLatin1(buttons[i].objectName));
    button->setDefault(buttons[i].isDefault);
    button->setAutoDefault(buttons[i].isDefault);
    // The index is captured by value, so button i reports i. accept() does not go through
    // reject(), so the dismissed answer cannot follow a click.
    connect(button, &QPushButton::clicked, this, [this, i] {
      finishWith(i);
      accept();
    });
    row->addWidget(button);
  }
  layout_->addSpacing(6);
  layout_->addLayout(row);
}

void UpdateChoiceDialog::setNotes(const QString& notes) {
  if (notes.isEmpty()) return;
  auto* box = new QPlainTextEdit(this);
  box->setObjectName(QStringLiteral("updateNotes"));
  box->setReadOnly(true);
  box->setPlainText(notes);
  box->setFont(uiFont(12));
  box->setMinimumHeight(120);
  // Index 2 puts the notes after the message (0 heading, 1 message) and ahead of the spacing and
  // button row.
  layout_->insertWidget(2, box);
}

void UpdateChoiceDialog::setNotesLink(const QString& label, const QString& address) {
  auto* link = new QPushButton(label, this);
  link->setObjectName(QStringLiteral("updateNotesLink"));
  link->setFlat(true);
  link->setCursor(Qt::PointingHandCursor);
  link->setToolTip(address);
  link->setStyleSheet(
      QStringLiteral("QPushButton { color: palette(link); text-decoration: underline; "
                     "text-align: left; border: none; padding: 0; }"));
  const QUrl url(address, QUrl::StrictMode);
  connect(link, &QPushButton::clicked, this, [url] { QDesktopServices::openUrl(url); });
  // The last two entries are always the spacing and the button row. With notes the column has 5
  // entries and the link goes in at 3; without notes it has 4 and the link goes in at 2.
  layout_->insertWidget(layout_->count() - 2, link, 0, Qt::AlignLeading);
}

void UpdateChoiceDialog::finishWith(int choice) {
  // std::exchange clears answer_ before the call, so a second finishWith, or one after disarm,
  // finds it empty and does nothing.
  if (auto answer = std::exchange(answer_, {})) answer(choice);
}

void UpdateChoiceDialog::closeEvent(QCloseEvent* event) {
  // Disarming has to happen before the base call: QDialog::closeEvent calls reject() on a visible
  // dialog, and that would otherwise send the dismissed answer.
  if (!event->spontaneous()) disarm();
  QDialog::closeEvent(event);
}

void UpdateChoiceDialog::reject() {
  finishWith(dismissed_);
  QDialog::reject();
}

}  // namespace nimbra::ui
