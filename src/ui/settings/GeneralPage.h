#pragma once

#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;

namespace nimbra::ui {

class Divider;
class GlassCard;
class LiquidSurface;
class ModelBinding;
class PageHeading;
class PreferenceRow;
class NoteLine;
class SymbolTile;

// "A quieter workspace.": the backdrop's switch, launch at login (and why it
// failed), the global shortcut and whether it could be registered, and
// "Apply Settings" beside the backdrop's status.
class GeneralPage final : public QWidget {
  Q_OBJECT

 public:
  explicit GeneralPage(ModelBinding& binding, QWidget* parent = nullptr);

  // The shortcut badge's English text.
  static const char* shortcutKey(bool hotkeyAvailable);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildBrandCard();
  QWidget* buildPreferencesCard();
  QWidget* buildScreensCard();
  QWidget* buildShortcutCard();
  QWidget* buildFooter();
  void refresh();

  ModelBinding& binding_;
  PageHeading* heading_;
  GlassCard* brandCard_ = nullptr;
  QLabel* slogan_ = nullptr;
  QLabel* sloganNote_ = nullptr;
  GlassCard* preferencesCard_ = nullptr;
  PreferenceRow* overlay_ = nullptr;
  Divider* rule_ = nullptr;
  PreferenceRow* login_ = nullptr;
  QLabel* loginError_ = nullptr;
  QLabel* loginNote_ = nullptr;
  GlassCard* screensCard_ = nullptr;
  PreferenceRow* animations_ = nullptr;
  PreferenceRow* focusScreenOnly_ = nullptr;
  PreferenceRow* fullScreenClear_ = nullptr;
  std::vector<Divider*> screenRules_;
  GlassCard* shortcutCard_ = nullptr;
  QLabel* keyboard_ = nullptr;
  QLabel* shortcutTitle_ = nullptr;
  QLabel* shortcutNote_ = nullptr;
  LiquidSurface* badge_ = nullptr;
  QLabel* badgeText_ = nullptr;
  NoteLine* orderingNote_ = nullptr;
  QPushButton* apply_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace nimbra::ui
