#pragma once

#include <QIcon>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "model/AppChoice.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace nimbra::ui {

class Divider;
class GlassCard;
class ModelBinding;
class NoteLine;
class PageHeading;
struct ViewStyle;

// Whether `name` can only be the name of a theme icon, never a path: ASCII
// letters, digits, '.', '_', '-' and '+', no leading '.', no "..", at most
// 255 characters.
bool isThemeIconName(std::string_view name);

// The icon of a running application: the one its desktop entry names (a
// regular file by its full path, or a theme icon), else the theme icon named
// after its identifier, else a generic program icon. Nothing it opens can
// make it wait.
QIcon applicationIcon(const AppChoice& app);

// One running application: its icon and name, "KEEP" (in compatibility mode
// only) and "IGNORE". The boxes show the controller's lists and write to
// them.
class ApplicationRow final : public QWidget {
  Q_OBJECT

 public:
  ApplicationRow(ModelBinding& binding, AppChoice app, QWidget* parent);
  const AppChoice& app() const { return app_; }
  QCheckBox* keep() const { return keep_; }
  QCheckBox* ignore() const { return ignore_; }
  void refresh(const ViewStyle& style);

 private:
  ModelBinding& binding_;
  AppChoice app_;
  QLabel* icon_;
  QLabel* name_;
  QCheckBox* keep_;
  QCheckBox* ignore_;
  Divider* rule_;
};

// "A thoughtful workflow.": the running applications with the ignored and
// companion lists, the compatibility card and "Refresh".
class ApplicationsPage final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kColumnWidth = 52;

  explicit ApplicationsPage(ModelBinding& binding, QWidget* parent = nullptr);
  const std::vector<ApplicationRow*>& rows() const { return rows_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildCompatibilityCard();
  QWidget* buildHintCard();
  QWidget* buildListCard();
  void rebuildRows();
  void refresh();

  ModelBinding& binding_;
  PageHeading* heading_;
  GlassCard* compatibilityCard_ = nullptr;
  QCheckBox* wholeApp_ = nullptr;
  QLabel* compatibilityNote_ = nullptr;
  GlassCard* hintCard_ = nullptr;
  NoteLine* hint_ = nullptr;
  QPushButton* refresh_ = nullptr;
  GlassCard* listCard_ = nullptr;
  QLabel* listEyebrow_ = nullptr;
  QLabel* keepHeader_ = nullptr;
  QLabel* ignoreHeader_ = nullptr;
  QLabel* empty_ = nullptr;
  QVBoxLayout* rowsLayout_ = nullptr;
  std::vector<ApplicationRow*> rows_;
  std::vector<AppChoice> shownApps_;
};

}  // namespace nimbra::ui
