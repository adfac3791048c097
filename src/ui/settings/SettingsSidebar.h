#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <array>
#include <string_view>

#include "ui/ViewStyle.h"

class QLabel;

namespace nimbra::ui {

class ModelBinding;
class SettingsNavigation;

// One page in the sidebar's list: its symbol and title, and for the page
// shown a bronze dot on a selected glass row.
class SidebarButton final : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kHeight = 43;

  SidebarButton(int page, std::string_view symbol, QWidget* parent);
  int page() const { return page_; }
  void setLook(const ViewStyle& style);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int page_;
  std::string_view symbol_;
  ViewStyle style_;
};

// The window's left column: the brand, "Your workspace" and the list of
// pages. A click selects a page; choosing Applications first refreshes the
// running applications, so the page shows what runs now.
class SettingsSidebar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 232;
  struct Entry {
    const char* title;
    std::string_view symbol;
  };
  static const std::array<Entry, 4>& entries();

  SettingsSidebar(ModelBinding& binding, SettingsNavigation& navigation, QWidget* parent);
  void refresh(const ViewStyle& style);
  SidebarButton* button(int page) const { return buttons_.at(std::size_t(page)); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildBrand();

  ModelBinding& binding_;
  SettingsNavigation& navigation_;
  ViewStyle style_;
  QLabel* name_ = nullptr;
  QLabel* maker_ = nullptr;
  QLabel* eyebrow_ = nullptr;
  std::array<SidebarButton*, 4> buttons_{};
};

}  // namespace nimbra::ui
