#pragma once

#include <QFont>
#include <QString>

class QDialog;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace nimbra::ui {

class ModelBinding;

// A label that shows its text as it is: feed text and messages are never markup.
QLabel* plainLabel(const QString& text, const QFont& font, const char* name, QWidget* parent);

// What every update dialog shares: it deletes itself when closed, carries
// the window title and the direction of the user's language, and opens with
// its heading. Gives the column the dialog fills.
QVBoxLayout* frameUpdateDialog(QDialog& dialog, ModelBinding& binding, const QString& heading,
                               int minimumWidth);

}  // namespace nimbra::ui
