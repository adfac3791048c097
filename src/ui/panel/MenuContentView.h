#pragma once

#include <QWidget>
#include <optional>

class QScrollArea;

namespace nimbra::ui {

class BackdropCard;
class DesktopPreview;
class FocusWindowCard;
class FooterToolbar;
class LiquidSurface;
class ModelBinding;
class MoreOptions;
class PanelHeader;
class PermissionCallout;
class PresetPicker;
class StatusLine;

// The panel that opens from the tray item: a fixed-width column that
// scrolls, a thin separator and the footer. It owns no settings; every
// control reads the model through the binding and writes back through it.
// The only state of its own: whether a strength slider is being dragged
// (the column does not scroll meanwhile).
class MenuContentView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 384;
  static constexpr int kMinHeight = 455;
  static constexpr int kMaxHeight = 730;
  static constexpr double kCornerRadius = 19;

  explicit MenuContentView(ModelBinding& binding, QWidget* parent = nullptr);
  ~MenuContentView() override;

  // The panel's height for a screen whose usable area (without panels and
  // docks) is `availableHeight` high; the largest without a screen.
  static int panelHeight(std::optional<int> availableHeight);

  // Whether the desktop blurs and shows through what lies behind the
  // panel's window; otherwise the panel draws its surfaces opaque.
  void setTranslucentGlass(bool translucent);
  bool translucentGlass() const { return translucent_; }
  bool isDraggingBackdropSlider() const { return dragging_; }

 Q_SIGNALS:
  // The settings window on a page (0 General, 1 Appearance, 2 Applications,
  // 3 About).
  void settingsRequested(int page);
  void quitRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildSections();
  void refresh();

  ModelBinding& binding_;
  bool translucent_ = false;
  bool dragging_ = false;
  bool light_ = true;
  QScrollArea* scroll_;
  PanelHeader* header_;
  DesktopPreview* preview_;
  StatusLine* status_;
  PresetPicker* presets_;
  BackdropCard* backdrop_;
  FocusWindowCard* focus_;
  PermissionCallout* callout_;
  MoreOptions* more_;
  QWidget* separator_;
  LiquidSurface* footerSurface_;
  FooterToolbar* footer_;
};

}  // namespace nimbra::ui
