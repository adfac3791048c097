#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace nimbra::ui {

class ModelBinding;
class SettingsNavigation;
class SettingsView;

// The one settings window of the process: made on the first show(), then
// kept and reused (closing only hides it, keeping its place, size and
// scroll position). Application thread only.
class SettingsWindowManager final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kWidth = 890;
  static constexpr int kHeight = 650;

  // Whose frame the window has: the desktop's, or, where the desktop draws
  // none (GNOME on Wayland), its own title area.
  enum class Frame { desktop, own };

  explicit SettingsWindowManager(ModelBinding& binding, QObject* parent = nullptr,
                                 Frame frame = Frame::desktop);
  ~SettingsWindowManager() override;

  // Shows the window on `page` (0 General, 1 Appearance, 2 Applications,
  // 3 About), in front and active on the desktop the user is on.
  void show(int page);

  // The window; none before the first show().
  QWidget* window() const { return window_; }
  SettingsView* view() const;
  SettingsNavigation& navigation() { return *navigation_; }

 private:
  void create();

  ModelBinding& binding_;
  Frame frame_;
  SettingsNavigation* navigation_;
  QPointer<QWidget> window_;
};

}  // namespace nimbra::ui
