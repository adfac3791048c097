#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QColorDialog>
#include <QPointer>

namespace nimbra::ui {

struct ViewStyle;

// A button that shows a colour and, when clicked, opens the colour dialog
// (without opacity) on it. Emits picked() with the chosen colour.
class ColorWell final : public QAbstractButton {
  Q_OBJECT

 public:
  explicit ColorWell(QWidget* parent = nullptr);
  void refresh(const ViewStyle& style, const QColor& color, const QString& dialogTitle);
  QColor color() const { return color_; }
  // The open dialog, if any.
  QColorDialog* dialog() const { return dialog_; }

 Q_SIGNALS:
  void picked(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void openDialog();

  QColor color_;
  QColor frame_;
  QColor stroke_;
  QString dialogTitle_;
  // Cleared by Qt when the dialog closes (it deletes itself).
  QPointer<QColorDialog> dialog_;
};

}  // namespace nimbra::ui
