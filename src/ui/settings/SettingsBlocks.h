#pragma once

#include <QWidget>
#include <string>
#include <string_view>

#include "ui/theme/LiquidSurface.h"

class QLabel;

namespace nimbra::ui {

class ModelBinding;
class ToggleSwitch;
struct ViewStyle;

// The building blocks every settings page is made of.

// A label that wraps and keeps to the leading edge, named for tests.
QLabel* pageLabel(const char* objectName, QWidget* parent, bool wrap = true);

// Keeps a label's text to the leading edge, also in right-to-left languages;
// for every such label below `root` once the direction changed.
void alignLeading(QLabel* label);
void alignLeadingLabels(QWidget& root);

// Whether `widget` has the focus and the user moves it with the keyboard:
// only then is the focus ring drawn.
bool keyboardFocus(const QWidget& widget);

// The small upper-case section title, in its own font and colour.
void setEyebrow(QLabel* label, const QString& localized, const ViewStyle& style);

// The brand mark at `size` × `size`.
QWidget* brandMark(ModelBinding& binding, int size, QWidget* parent);

// "NIMBRA  /  GENERAL" over the page's title and its subtitle.
class PageHeading final : public QWidget {
  Q_OBJECT

 public:
  PageHeading(std::string eyebrow, std::string title, std::string subtitle, QWidget* parent);
  void refresh(ModelBinding& binding, const ViewStyle& style);

 private:
  std::string eyebrowKey_, title_, subtitle_;
  QLabel* eyebrow_;
  QLabel* titleLabel_;
  QLabel* subtitleLabel_;
};

// A symbol in the bronze colour on a small sand-tinted glass tile.
class SymbolTile final : public LiquidSurface {
  Q_OBJECT

 public:
  SymbolTile(std::string_view symbol, QWidget* parent);
  void refresh(const ViewStyle& style);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string symbol_;
  QColor ink_;
};

// A symbol before a text that wraps onto further lines.
class NoteLine final : public QWidget {
  Q_OBJECT

 public:
  NoteLine(const char* name, std::string_view symbol, QWidget* parent);
  void setText(const QString& text);
  QString text() const;
  void setLook(const QFont& font, const QColor& textColor, const QColor& symbolColor);

 private:
  QLabel* icon_;
  QLabel* text_;
};

// A setting that is on or off: its symbol, its title over a description, and
// a switch at the trailing edge. The owner wires the switch to the model.
class PreferenceRow final : public QWidget {
  Q_OBJECT

 public:
  PreferenceRow(const char* name, std::string_view symbol, std::string title,
                std::string description, QWidget* parent);
  ToggleSwitch* toggle() const { return toggle_; }
  void refresh(ModelBinding& binding, const ViewStyle& style);

 private:
  std::string title_, description_;
  SymbolTile* tile_;
  QLabel* titleLabel_;
  QLabel* descriptionLabel_;
  ToggleSwitch* toggle_;
};

}  // namespace nimbra::ui
