#pragma once

#include <QObject>

namespace nimbra::ui {

// The page the settings window shows: 0 General, 1 Appearance,
// 2 Applications, 3 About (any other index shows About too). It lives as
// long as the window's manager, so the page survives closing the window,
// and starts at General with every launch.
class SettingsNavigation final : public QObject {
  Q_OBJECT

 public:
  enum Page { general = 0, appearance = 1, applications = 2, about = 3 };
  static constexpr int kPageCount = 4;

  using QObject::QObject;

  int selection() const { return selection_; }
  void setSelection(int page);
  // The page an index shows.
  static Page pageFor(int index);

 Q_SIGNALS:
  void selectionChanged(int page);

 private:
  int selection_ = general;
};

}  // namespace nimbra::ui
