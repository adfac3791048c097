#pragma once

#include <QToolButton>

class QMenu;

namespace nimbra::ui {

class ModelBinding;

// The "Choose Focus Window" pull-down: one item per selectable window, the
// pinned one checked; choosing one pins it. Disabled while there is none.
// The only control that switches the focused window.
class WindowSelectionMenu final : public QToolButton {
  Q_OBJECT

 public:
  explicit WindowSelectionMenu(ModelBinding& binding, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();
  void rebuildMenu();
  void markPinned();

  ModelBinding& binding_;
  QMenu* menu_;
};

}  // namespace nimbra::ui
