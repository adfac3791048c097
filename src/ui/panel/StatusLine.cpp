/*
 * Shows the controller's backdrop status as a small symbol beside the model's status text, in a
 * row fixed at 29 pixels. The constructor only builds the row. Nothing appears until a caller runs
 * refresh with a style, and the widget connects to no change signals itself.
 */
#include "ui/panel/StatusLine.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/panel/PanelControls.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"

namespace nimbra::ui {

// active and compatibility share the check mark; every other status falls to the default and gets
// the info sign.
std::string_view statusSymbol(NimbraBackdropStatus status) {
  switch (status) {
    case NimbraBackdropStatus::active:
    case NimbraBackdropStatus::compatibility:
      return "checkmark.circle";
    default:
      return "info.circle";
  }
}

StatusLine::StatusLine(ModelBinding& binding, QWidget* parent)
    : QWidget(parent), binding_(binding) {
  setObjectName("statusLine");
  setFixedHeight(29);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  icon_ = new QLabel(this);
  icon_->setObjectName("statusIcon");
  icon_->setFixedSize(14, 14);
  text_ = new QLabel(this);
  text_->setWordWrap(true);
  text_->setObjectName("statusText");
  // With word wrap on, the text's height is capped at the row's 29 pixels, so longer text is cut
  // off rather than growing the row.
  text_->setMaximumHeight(29);
  row->addWidget(icon_, 0, Qt::AlignVCenter);
  row->addWidget(text_, 1, Qt::AlignVCenter);
}

void StatusLine::refresh(const ViewStyle& style) {
  const auto status = binding_.controller().backdropStatus();
  const QString symbol =
      QString::fromLatin1(statusSymbol(status).data(), qsizetype(statusSymbol(status).size()));
  icon_->setPixmap(symbolIcon(statusSymbol(status), style.subInk(), 14).pixmap(14, 14));
  // The pixmap does not carry the symbol's name, so the name is also kept as a dynamic property
  // that can be read back.
  icon_->setProperty("symbol", symbol);
  text_->setText(QString::fromStdString(binding_.model().statusLine()));
  setLabelLook(text_, uiFont(10.5), style.subInk());
}

}  // namespace nimbra::ui
