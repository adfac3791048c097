// Every key the views look up is in the key inventory (scripts/strings-keys,
// written into the build tree by the ctest fixture strings_inventory_scan).
// The scanner finds keys by how the code names them; this check cannot be
// fooled by a key it missed: it shows the panel in its states, collapsed and
// with "More options" open, and every settings page, with a lookup filter
// that records each key, and fails on any key that is not in the inventory.
// Together with tests/preferences/StringsInventoryTest.cpp (the core's
// tables of titles, the strings tables themselves) no shown text escapes it.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "preferences/StringsInventoryFile.h"
#include "ui/SettingsFixture.h"
#include "ui/panel/MenuContentView.h"
#include "ui/panel/MoreOptions.h"

namespace nimbra::ui {
namespace {

std::set<std::string> inventory() {
  std::set<std::string> keys = test::inventoryKeys("translated.strings");
  keys.merge(test::inventoryKeys("untranslated.strings"));
  return keys;
}

// A state of the model the views are shown in.
struct ViewState {
  const char* name;
  std::function<void(NimbraController&)> arrange;
};
void PrintTo(const ViewState& s, std::ostream* os) { *os << s.name; }

class StringsCoverageTest : public SettingsFixture, public testing::WithParamInterface<ViewState> {
 protected:
  StringsCoverageTest() {
    model->language().setLookupFilter([this](const std::string& key, std::string text) {
      looked.insert(key);
      return text;
    });
    GetParam().arrange(core());
    advance(1);
  }

  void expectAllInInventory() {
    ASSERT_FALSE(looked.empty());
    const auto known = inventory();
    for (const std::string& key : looked) {
      EXPECT_TRUE(known.contains(key)) << "\"" << key << "\" is looked up but not in the "
                                       << "inventory: name it in text() or mark it with textKey()";
    }
  }

  std::set<std::string> looked;
};

TEST_P(StringsCoverageTest, PanelLooksUpOnlyInventoryKeys) {
  for (bool expanded : {false, true}) {
    MenuContentView view(*binding);
    view.resize(MenuContentView::kWidth, MenuContentView::panelHeight(900));
    view.show();
    if (auto* more = view.findChild<MoreOptions*>()) more->setExpanded(expanded);
    advance(1);
  }
  expectAllInInventory();
}

TEST_P(StringsCoverageTest, SettingsPagesLookUpOnlyInventoryKeys) {
  for (int page = 0; page < 4; ++page) open(page);
  core().applySettings();
  advance(1);
  expectAllInInventory();
}

void enableWith(NimbraController& c, BackdropMode mode) {
  c.setIsEnabled(true);
  c.setBackdropMode(mode);
}

INSTANTIATE_TEST_SUITE_P(
    States, StringsCoverageTest,
    testing::Values(
        ViewState{"Off", [](NimbraController&) {}},
        ViewState{"OnColor", [](NimbraController& c) { enableWith(c, BackdropMode::color); }},
        ViewState{"OnFrosted", [](NimbraController& c) { enableWith(c, BackdropMode::frost); }},
        ViewState{"OnHybrid",
                  [](NimbraController& c) {
                    enableWith(c, BackdropMode::hybrid);
                    c.startSession(25);
                  }},
        ViewState{"CompatibilityWithoutAccess",
                  [](NimbraController& c) {
                    c.setIsEnabled(true);
                    c.setCompatibilityMode(true);
                    c.updateRunningApps();
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nimbra::ui
