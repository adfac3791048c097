// What lies around the locked window: its own dialogs, menus and tooltips
// stay clear, and other screens follow the screen choices.
#include "ControllerFixture.h"
#include "backends/sim/SimAccessibility.h"

namespace nimbra::testing {
namespace {

class FocusSurroundings : public ControllerFixture {
 protected:
  const Rect left{0, 0, 1440, 900};
  const Rect right{1440, 0, 1920, 1080};

  void twoScreens() { desktop.setScreens({Screen{left, left}, Screen{right, right}}); }
  // The screen frames that show a panel now.
  std::vector<Rect> screensShown() const {
    std::vector<Rect> out;
    for (const auto& p : visiblePanels()) out.push_back(p.spec.frame);
    return out;
  }
  void settleChecks() { advance(0.1); }
};

TEST_F(FocusSurroundings, ADialogTheWindowManagerPutBehindItsWindowIsNotBuried) {
  makeAndStart();
  ASSERT_TRUE(panelsDirectlyBelow(doc));

  // The editor's dialog for the document lands behind it.
  const WindowNumber dialog = desktop.addWindowAtBack(editor, "Save?", Rect{300, 300, 300, 200});
  desktop.setRole(dialog, kWindowRoleDialog, doc);
  desktop.bringToFront(page);
  desktop.bringToFront(dialog);
  desktop.bringToFront(doc);  // order now: doc, dialog, page
  controller->refresh();
  settleChecks();
  EXPECT_TRUE(panelsDirectlyBelow(dialog)) << "the backdrop goes below the dialog";
  EXPECT_EQ(controller->backdropStatus(), NimbraBackdropStatus::active);

  // Another application's window claiming to serve the document changes nothing.
  const WindowNumber stranger = desktop.addWindow(browser, "Claims", Rect{0, 0, 300, 200});
  desktop.setRole(stranger, kWindowRoleModalDialog, doc);
  desktop.removeWindow(dialog);
  desktop.bringToFront(doc);
  controller->refresh();
  settleChecks();
  EXPECT_TRUE(panelsDirectlyBelow(doc));
}

TEST_F(FocusSurroundings, ItsOwnDialogInFrontIsLeftThereButAnotherWindowIsNot) {
  makeAndStart();
  const auto before = desktop.activations().size();
  const WindowNumber dialog = desktop.addWindow(editor, "Find", Rect{200, 200, 400, 300});
  desktop.setRole(dialog, kWindowRoleDialog, doc);
  controller->refresh();
  settleChecks();
  EXPECT_EQ(desktop.activations().size(), before) << "the dialog is what the user works in";
  EXPECT_EQ(desktop.stackingOrder().front(), dialog);

  // A second document window of the editor in front is still taken back.
  desktop.removeWindow(dialog);
  desktop.addWindow(editor, "Other doc", Rect{200, 200, 800, 600});
  controller->refresh();
  settleChecks();
  EXPECT_GT(desktop.activations().size(), before);
  EXPECT_EQ(desktop.stackingOrder().front(), doc);
}

TEST_F(FocusSurroundings, CompatibilityCutsAHoleForEachOfItsMenusAndNoneForOthers) {
  store->put("compatibilityMode", true);
  sim.accessibility.setTrusted(true);
  sim.accessibility.setNamesWindows(true);  // the locked window is read, not the menu in front
  makeAndStart();
  // A menu reaching past the document's right edge, and one of the browser.
  const WindowNumber menu = desktop.addWindow(editor, "", Rect{800, 500, 200, 150}, 101);
  desktop.setRole(menu, kWindowRoleMenu);
  const WindowNumber other = desktop.addWindow(browser, "", Rect{1000, 100, 200, 150}, 101);
  desktop.setRole(other, kWindowRoleMenu);
  controller->refresh();
  sim.settle();
  const auto panels = visiblePanels();
  ASSERT_EQ(panels.size(), 1u);
  ASSERT_TRUE(panels[0].cutout);
  // The document, then the part of the menu it does not already clear.
  EXPECT_EQ(panels[0].cutout->holes,
            (std::vector<Rect>{Rect{100, 100, 800, 600}, Rect{900, 500, 100, 150}}));
}

TEST_F(FocusSurroundings, CompatibilityKeepsTheProgramsOwnWindowsClear) {
  store->put("compatibilityMode", true);
  sim.accessibility.setTrusted(true);
  sim.accessibility.setNamesWindows(true);
  makeAndStart();
  // The program's settings window, open beside the document, and a window
  // of ours named like a backdrop panel, which is no window to keep clear.
  desktop.addWindow(desktop.ownProcessID(), "Settings", Rect{1000, 100, 300, 200});
  desktop.addWindow(desktop.ownProcessID(), "BRISVAL_NIMBRA_BACKDROP_0_0", Rect{0, 0, 1440, 900});
  controller->refresh();
  sim.settle();
  const auto panels = visiblePanels();
  ASSERT_EQ(panels.size(), 1u);
  ASSERT_TRUE(panels[0].cutout);
  EXPECT_EQ(panels[0].cutout->holes,
            (std::vector<Rect>{Rect{100, 100, 800, 600}, Rect{1000, 100, 300, 200}}));
}

TEST_F(FocusSurroundings, AFullScreenWindowOfAnotherAppKeepsItsScreenClear) {
  twoScreens();
  makeAndStart();
  settleChecks();
  EXPECT_EQ(screensShown(), (std::vector<Rect>{left, right}));

  const WindowNumber video = desktop.addWindow(browser, "Video", right);
  desktop.bringToFront(doc);
  controller->refresh();
  settleChecks();
  EXPECT_EQ(screensShown(), (std::vector<Rect>{left}));
  EXPECT_EQ(controller->backdropStatus(), NimbraBackdropStatus::active);

  controller->setLeaveFullScreenClear(false);
  settleChecks();
  EXPECT_EQ(store->boolValue("leaveFullScreenClear"), false);
  EXPECT_EQ(screensShown(), (std::vector<Rect>{left, right}));
  controller->setLeaveFullScreenClear(true);
  settleChecks();
  EXPECT_EQ(screensShown(), (std::vector<Rect>{left}));

  // Not full-screen any more: the screen gets its backdrop back.
  desktop.moveWindow(video, Rect{1500, 100, 800, 600});
  controller->refresh();
  settleChecks();
  EXPECT_EQ(screensShown(), (std::vector<Rect>{left, right}));
  EXPECT_TRUE(panelsDirectlyBelow(doc));
}

TEST_F(FocusSurroundings, TheFocusScreenOnlyFollowsTheWindowAcrossScreens) {
  twoScreens();
  store->put("backdropScreens", std::string("focusScreen"));
  makeAndStart();
  settleChecks();
  EXPECT_EQ(screensShown(), (std::vector<Rect>{left}));

  desktop.moveWindow(doc, Rect{1600, 100, 800, 600});
  controller->refresh();
  settleChecks();
  EXPECT_EQ(screensShown(), (std::vector<Rect>{right}));
  EXPECT_TRUE(panelsDirectlyBelow(doc));

  controller->setBackdropScreens(BackdropScreens::every);
  settleChecks();
  EXPECT_EQ(store->textValue("backdropScreens"), "every");
  EXPECT_EQ(screensShown(), (std::vector<Rect>{left, right}));
}

TEST_F(FocusSurroundings, CompatibilityModeFollowsTheScreenChoiceToo) {
  twoScreens();
  store->put("compatibilityMode", true);
  store->put("backdropScreens", std::string("focusScreen"));
  sim.accessibility.setTrusted(true);
  makeAndStart();
  EXPECT_EQ(screensShown(), (std::vector<Rect>{left}));
  controller->setBackdropScreens(BackdropScreens::every);
  sim.settle();
  EXPECT_EQ(screensShown(), (std::vector<Rect>{left, right}));
}

}  // namespace
}  // namespace nimbra::testing
