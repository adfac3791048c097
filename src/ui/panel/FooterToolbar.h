#pragma once

#include <QWidget>

class QToolButton;

namespace nimbra::ui {

class ModelBinding;

// The fixed strip at the bottom of the panel: settings, shortcuts, a gap,
// the language and appearance pull-downs, quit. The pull-downs' menus are
// rebuilt on every update, so their check marks, the language code on the
// face and the appearance symbol always show the current choices, in the
// current language.
class FooterToolbar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 49;
  static constexpr int kSettingsMaxWidth = 125;

  explicit FooterToolbar(ModelBinding& binding, QWidget* parent = nullptr);

  // Re-tints the controls for the panel's light or dark style and rebuilds
  // the texts and menus.
  void setLight(bool light);
  void refresh();

 Q_SIGNALS:
  void settingsRequested(int page);
  void quitRequested();

 private:
  QToolButton* iconButton(int width);
  void refreshSettingsButton(const QColor& tint);
  void refreshLanguageMenu();
  void refreshAppearanceMenu(const QColor& tint);

  ModelBinding& binding_;
  bool light_ = true;
  QToolButton* settings_;
  QToolButton* keyboard_;
  QToolButton* language_;
  QToolButton* appearance_;
  QToolButton* quit_;
};

// The face of the language pull-down: the first two characters of the
// language code in force, upper-cased ("da" → "DA", "x" → "X").
QString languageFaceCode(const std::string& effectiveCode);

}  // namespace nimbra::ui
