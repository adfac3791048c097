#pragma once

// The settings window over the fixture's model, found by the names its
// widgets carry.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "ui/UiFixture.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SettingsWindowManager.h"

namespace nimbra::ui {

class SettingsFixture : public UiFixture {
 protected:
  SettingsFixture() : manager(*binding) {}

  // The window shown on `page`, laid out.
  QWidget& open(int page) {
    manager.show(page);
    nextTurn();
    return *manager.window();
  }
  SettingsView& view() { return *manager.view(); }
  QWidget* page(int index) { return view().page(index); }

  template <typename T>
  T* child(QWidget* in, const char* name) {
    auto* found = in->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QString label(QWidget* in, const char* name) { return child<QLabel>(in, name)->text(); }
  // Shown on its page (the page and the window may be hidden); for a page,
  // whether it is the page shown.
  static bool shown(QWidget* w) {
    QWidget* page = w;
    while (page->parentWidget() && page->parentWidget()->objectName() != QLatin1String("pages")) {
      page = page->parentWidget();
    }
    return w == page ? !w->isHidden() : w->isVisibleTo(page);
  }

  SettingsWindowManager manager;
};

}  // namespace nimbra::ui
