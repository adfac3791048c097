#pragma once

#include <QAbstractButton>
#include <QWidget>

#include "preferences/NimbraLanguage.h"
#include "ui/ViewStyle.h"

class QLabel;
class QMenu;

namespace nimbra::ui {

class ModelBinding;
class SymbolLabel;

// The face of the language pull-down: the current language's name and the
// up-and-down chevron on a soft rounded field.
class LanguageButton final : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kHeight = 36;
  explicit LanguageButton(QWidget* parent);
  void setLook(const ViewStyle& style);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ViewStyle style_;
};

// "Language": every interface language by its own name (Automatic in the
// user's language), the current one ticked, and a caption. Choosing one
// turns the whole interface into that language at once.
class LanguagePicker final : public QWidget {
  Q_OBJECT

 public:
  explicit LanguagePicker(ModelBinding& binding, QWidget* parent = nullptr);

  // The name shown for a language: the native name, or for automatic the
  // translated "Automatic (System)".
  static QString displayName(ModelBinding& binding, NimbraLanguage language);
  static QString caption(ModelBinding& binding);
  QMenu* menu() const { return menu_; }

 private:
  void refresh();
  void rebuildMenu();

  ModelBinding& binding_;
  SymbolLabel* header_;
  LanguageButton* button_;
  QMenu* menu_;
  QLabel* caption_;
};

}  // namespace nimbra::ui
