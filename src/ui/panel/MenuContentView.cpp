#include "ui/panel/MenuContentView.h"

#include <QPainter>
#include <algorithm>

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"

namespace nimbra::ui {

MenuContentView::MenuContentView(ModelBinding& binding, QWidget* parent)
    : QWidget(parent), binding_(binding) {
  setObjectName("menuContent");
  setFixedWidth(kWidth);
}

MenuContentView::~MenuContentView() = default;

int MenuContentView::panelHeight(std::optional<int> availableHeight) {
  if (!availableHeight) return kMaxHeight;
  return std::clamp(*availableHeight - 94, kMinHeight, kMaxHeight);
}

void MenuContentView::setTranslucentGlass(bool translucent) {
  translucent_ = translucent;
  update();
}

void MenuContentView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window menu is current whenever the panel is opened.
  binding_.controller().reloadFocusWindows();
}

void MenuContentView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ViewStyle::of(binding_).background());
}

}  // namespace nimbra::ui
