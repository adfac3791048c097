#pragma once

#include <QRect>
#include <QWidget>

namespace nimbra::ui {

class MenuContentView;
class ModelBinding;

// The window that hosts the panel. As a popup it opens next to the tray
// icon, frameless, and closes on a click outside it or on Escape; without a
// tray it is a small ordinary window. Where the desktop places the
// program's windows (Wayland, where a client cannot, nor make a popup
// without a parent) it is a frameless window of its own that asks to be put
// next to the click, and closes on Escape and when it loses the focus.
// Built each time the panel opens (the panel's view-local flags start
// afresh) and deleted when it closes.
class PanelPopup final : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { popup, window, placed };

  // `translucent`: the desktop composites, so the window is see-through and
  // the panel draws its glass over what lies behind it.
  PanelPopup(ModelBinding& binding, Kind kind, bool translucent, QWidget* parent = nullptr);
  ~PanelPopup() override;

  // Where a panel of `size` opens for an icon at `anchor` (empty: the
  // pointer at `cursor`): below the icon in the upper half of the screen,
  // above it in the lower half, beside it when the icon sits in a side
  // panel; always inside `available`.
  static QRect placement(QSize size, QRect anchor, QPoint cursor, QRect available);

  // Opens next to `anchor` (see placement) on the screen that holds it.
  void openNear(QRect anchor);
  // Opens as an ordinary window in the middle of the primary screen.
  void openAsWindow();
  // Opens and asks (placeRequested) to be put next to `anchor`, in the
  // desktop's coordinates; in the middle of the screen without one.
  void openPlaced(QRect anchor);

  Kind kind() const { return kind_; }
  bool translucent() const { return translucent_; }
  MenuContentView& content() { return *content_; }

 Q_SIGNALS:
  // The native window exists and is not shown yet: the desktop's hints for
  // it (blur behind a translucent window) go on now.
  void windowCreated(WId window);
  void opened();
  void closed();
  // Shown: the desktop is asked to move it to `frame`'s top-left corner.
  void placeRequested(QRect frame);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void sizeFor(const QRect& available);
  void present();

  Kind kind_;
  bool translucent_;
  MenuContentView* content_;
  bool closedOnce_ = false;
  bool wasActive_ = false;
};

}  // namespace nimbra::ui
