#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace nimbra::ui {

class BackdropControls;
class GlassCard;
class LiquidSurface;
class ModelBinding;
class SymbolLabel;
class WindowSelectionMenu;
struct ViewStyle;

// The backdrop's settings in their compact form, "Apply Settings" and the
// line that says what applying did.
class BackdropCard final : public QWidget {
  Q_OBJECT

 public:
  explicit BackdropCard(ModelBinding& binding, QWidget* parent = nullptr);
  void refresh(const ViewStyle& style);
  BackdropControls* controls() const { return controls_; }

 private:
  ModelBinding& binding_;
  GlassCard* card_;
  BackdropControls* controls_;
  QPushButton* apply_;
  QLabel* feedback_;
};

// The locked window: its name, the menu that chooses another and, where the
// desktop asks for a permission to raise windows, the way to grant it.
class FocusWindowCard final : public QWidget {
  Q_OBJECT

 public:
  explicit FocusWindowCard(ModelBinding& binding, QWidget* parent = nullptr);
  void refresh(const ViewStyle& style);

 private:
  ModelBinding& binding_;
  GlassCard* card_;
  SymbolLabel* heading_;
  QToolButton* reload_;
  QLabel* window_;
  WindowSelectionMenu* menu_;
  QLabel* hint_;
  QPushButton* enable_;
};

// Shown while compatibility mode is on without the permission it needs.
class PermissionCallout final : public QWidget {
  Q_OBJECT

 public:
  explicit PermissionCallout(ModelBinding& binding, QWidget* parent = nullptr);
  void refresh(const ViewStyle& style);
  // Whether the callout belongs in the panel now.
  static bool wanted(ModelBinding& binding);

 private:
  ModelBinding& binding_;
  LiquidSurface* surface_;
  SymbolLabel* heading_;
  QLabel* body_;
  QPushButton* allow_;
  QPushButton* openSettings_;
};

}  // namespace nimbra::ui
