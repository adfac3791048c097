#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <string>
#include <string_view>

class QLabel;

namespace nimbra::ui {

struct ViewStyle;

// "rgba(...)" of a colour, for style sheets.
QString cssColor(const QColor& color);

// The look of the panel's standard controls in one view style.
// A strength slider's look. Qt's style sheets paint the sub-page on the
// left whatever the direction: `mirrored` (right to left) swaps the fill to
// the add-page, so the filled part runs from the 0 % end on the right.
QString sliderStyleSheet(const ViewStyle& style, bool mirrored);
QString borderedButtonStyleSheet(const ViewStyle& style, double points);
QString borderlessButtonStyleSheet(const ViewStyle& style, double points);

// Sets a label's font and text colour through its palette (style sheets
// would also take over the font of everything below).
void setLabelLook(QLabel* label, const QFont& font, const QColor& color);

// The default text colour of the panel's controls: the light style's primary
// in light style, the theme's ink in dark style.
QColor defaultTextColor(const ViewStyle& style);

// A symbol followed by its text in one row, as the panel's labels are drawn
// ("Focus session" with its timer).
class SymbolLabel final : public QWidget {
  Q_OBJECT

 public:
  explicit SymbolLabel(std::string_view symbol, QWidget* parent = nullptr);
  void setText(const QString& text);
  QString text() const;
  void setLook(const QFont& font, const QColor& textColor, const QColor& symbolColor);

 private:
  QLabel* icon_;
  QLabel* text_;
  std::string symbol_;
};

// A 1-pixel rule in the theme's border colour.
class Divider final : public QWidget {
  Q_OBJECT

 public:
  explicit Divider(QWidget* parent = nullptr);
  void setColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
};

}  // namespace nimbra::ui
