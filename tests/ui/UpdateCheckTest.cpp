// The whole way from the About card's button to the updater's dialog, with
// the build's own update configuration and the real Linux updater: the
// button is enabled and runs a check; a server that cannot be reached ends
// in an error in plain words.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "UpdateProgram.h"
#include "ui/settings/UpdateSettingsCard.h"

namespace nimbra::ui {
namespace {

TEST(UpdateCheckTest, TheAboutCardRunsARealCheckAndAnUnreachableServerIsAnErrorInPlainWords) {
  // Nobody listens on port 1: unreachable without leaving this machine.
  UpdateProgram program("https://127.0.0.1:1/updates/nimbra/live/appcast.xml",
                        NIMBRA_TEST_RESOURCES);
  ASSERT_TRUE(program.model->updates().configurationIsValid())
      << "the build's own feed and key check out";

  UpdateSettingsCard card(*program.binding);
  auto* button = card.findChild<QToolButton*>("checkForUpdates");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(program.waitFor([&] { return button->isEnabled(); }))
      << "enabled once the updater runs";
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(program.waitFor([&] { return !button->isEnabled(); }))
      << "disabled while the check runs";
  ASSERT_TRUE(program.waitFor([&] { return !program.shown.isNull(); }));
  EXPECT_EQ(program.shown->findChild<QLabel*>("updateHeading")->text(),
            "The update did not succeed.");
  EXPECT_EQ(program.shown->findChild<QLabel*>("updateMessage")->text(),
            "The update server could not be reached. Check your internet connection and try again "
            "later.");
  EXPECT_TRUE(program.waitFor([&] { return button->isEnabled(); })) << "and enabled again after it";
}

}  // namespace
}  // namespace nimbra::ui
