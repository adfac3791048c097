#pragma once

#include <QWidget>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace nimbra::ui {

class AppearancePicker;
class BackdropControls;
class DesktopPreview;
class Divider;
class GlassCard;
class LanguagePicker;
class ModelBinding;
class NoteLine;
class PageHeading;
class PresetTile;

// "Make space for clarity.": the interface's look and language, the live
// preview, the presets, the backdrop's controls and compatibility mode with
// its permission request.
class AppearancePage final : public QWidget {
  Q_OBJECT

 public:
  explicit AppearancePage(ModelBinding& binding, QWidget* parent = nullptr);

  // "Allow Accessibility" is offered only when compatibility mode needs a
  // permission it does not have.
  static bool wantsAccessibilityButton(bool compatibilityMode, bool hasAccessibility) {
    return compatibilityMode && !hasAccessibility;
  }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildInterfaceCard();
  QWidget* buildPreviewCard();
  QWidget* buildPresetsCard();
  QWidget* buildBackgroundCard();
  void refresh();

  ModelBinding& binding_;
  PageHeading* heading_;
  std::vector<GlassCard*> cards_;
  QLabel* interfaceEyebrow_ = nullptr;
  Divider* interfaceRule_ = nullptr;
  QLabel* previewEyebrow_ = nullptr;
  QLabel* previewNote_ = nullptr;
  QLabel* presetsEyebrow_ = nullptr;
  QLabel* backgroundEyebrow_ = nullptr;
  Divider* backgroundRule_ = nullptr;
  QCheckBox* compatibility_ = nullptr;
  QLabel* compatibilityNote_ = nullptr;
  QPushButton* allowAccessibility_ = nullptr;
  QPushButton* apply_ = nullptr;
  QLabel* feedback_ = nullptr;
  NoteLine* status_ = nullptr;
};

}  // namespace nimbra::ui
