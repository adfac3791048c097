#pragma once

#include <QComboBox>

namespace nimbra::ui {

struct ViewStyle;

// A pop-up picker drawn in the panel's look: a rounded field with the
// chosen item and an up-down chevron. The items are the owner's.
class PopUpPicker final : public QComboBox {
  Q_OBJECT

 public:
  explicit PopUpPicker(QWidget* parent = nullptr);
  void setLook(const ViewStyle& style);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
  QColor stroke_;
  QColor text_;
  QColor chevron_;
};

}  // namespace nimbra::ui
