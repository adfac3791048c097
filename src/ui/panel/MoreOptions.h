#pragma once

#include <QAbstractButton>

#include "model/TextKey.h"
#include "ui/theme/LiquidSurface.h"

class QLabel;
class QToolButton;
class QVariantAnimation;

namespace nimbra::ui {

class Divider;
class ModelBinding;
class SessionControl;
class ScreenOptions;
class UpdateCheckButton;

// The ignore button's name of the front application; the controller's
// stand-in name when there is none, for which the button is disabled.
inline constexpr const char* kNoCurrentApp = textKey("Current app");

// The row that opens and closes "More options": a chevron that turns a
// quarter clockwise when open, the section's symbol, title and contents.
class MoreOptionsToggle final : public QAbstractButton {
  Q_OBJECT

 public:
  explicit MoreOptionsToggle(QWidget* parent = nullptr);
  // Turns the chevron; animated unless `animate` is false.
  void setOpen(bool open, bool animate);
  double chevronAngle() const { return angle_; }
  void setTexts(const QString& title, const QString& contents);
  void setLight(bool light);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVariantAnimation* turn_;
  double angle_ = 0;
  bool light_ = true;
  QString contents_;
};

// The collapsible last section of the panel: the focus session, ignoring
// the front application, the update check and the shortcut. Whether it is
// open is the panel's view-local flag, collapsed each time it is built.
class MoreOptions final : public LiquidSurface {
  Q_OBJECT

 public:
  explicit MoreOptions(ModelBinding& binding, QWidget* parent = nullptr);
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);

 Q_SIGNALS:
  void expandedChanged(bool expanded);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildAdvanced();
  void refresh();
  void refreshIgnore();

  ModelBinding& binding_;
  bool expanded_ = false;
  MoreOptionsToggle* toggle_;
  QWidget* advanced_ = nullptr;
  Divider* firstDivider_ = nullptr;
  Divider* secondDivider_ = nullptr;
  SessionControl* session_ = nullptr;
  ScreenOptions* screens_ = nullptr;
  Divider* thirdDivider_ = nullptr;
  QToolButton* ignore_ = nullptr;
  UpdateCheckButton* update_ = nullptr;
  QLabel* shortcut_ = nullptr;
};

}  // namespace nimbra::ui
