#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace nimbra::ui {

class ModelBinding;

// One of the updater's questions or notices: a heading, a message, optional
// plain-text release notes and an optional https link, and a row of buttons.
// The answer (the chosen button's index, or `dismissed` when the window is
// closed another way) is given once.
class UpdateChoiceDialog final : public QDialog {
  Q_OBJECT

 public:
  struct Button {
    QString label;
    const char* objectName;
    bool isDefault = false;
  };

  UpdateChoiceDialog(ModelBinding& binding, const QString& heading, const QString& message,
                     std::vector<Button> buttons, int dismissed, std::function<void(int)> answer);

  // Notes are shown as plain text, never as markup.
  void setNotes(const QString& notes);
  // An https address (checked by the feed), opened in the browser on a click.
  void setNotesLink(const QString& label, const QString& address);
  // From now on gives no answer: the program is going, the user chose nothing.
  void disarm() { answer_ = nullptr; }

 protected:
  // Escape and the window's close button: the cautious answer.
  void reject() override;
  // A close the user did not ask for (the program quitting closes every
  // window) answers nothing.
  void closeEvent(QCloseEvent* event) override;

 private:
  void finishWith(int choice);

  ModelBinding& binding_;
  QVBoxLayout* layout_;
  int dismissed_;
  std::function<void(int)> answer_;
};

}  // namespace nimbra::ui
