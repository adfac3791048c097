#pragma once

#include <QWidget>
#include <array>

class QScrollArea;

namespace nimbra::ui {

class Divider;
class ModelBinding;
class SettingsNavigation;
class SettingsSidebar;

// The settings window's content: the sidebar, a thin rule and the selected
// page, scrolling, over the window's canvas. Arabic and Urdu mirror it (the
// sidebar on the right). It keeps no state: the page comes from the
// navigation, everything else from the model.
class SettingsView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMinWidth = 785;
  static constexpr int kMinHeight = 565;

  SettingsView(ModelBinding& binding, SettingsNavigation& navigation, QWidget* parent = nullptr);

  SettingsSidebar* sidebar() const { return sidebar_; }
  QScrollArea* pageColumn() const { return scroll_; }
  // The page widget shown for an index (About for any unknown index).
  QWidget* page(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildPages();
  void showSelectedPage();
  void refresh();

  ModelBinding& binding_;
  SettingsNavigation& navigation_;
  bool light_ = true;
  SettingsSidebar* sidebar_;
  Divider* rule_;
  QScrollArea* scroll_;
  std::array<QWidget*, 4> pages_{};
};

}  // namespace nimbra::ui
