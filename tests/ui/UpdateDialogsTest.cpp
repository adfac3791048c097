/*
 * Drives each updater dialog through UpdateDialogs on top of UiFixture's started model, and checks
 * what reaches the callbacks the test passes in. The fixture stores every dialog announced through
 * dialogShown in a QPointer. A test can then find named children in it and see the pointer turn
 * null once Qt deletes the closed dialog. Each test shows a dialog, clicks a named button or
 * presses Escape, and flushes deferred deletions with settle() before it compares the recorded
 * answers. The cases cover the offer's three choices, plain-text release notes, download progress
 * and cancel, the questions, and dialogs closed without a user answer.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <optional>
#include <string>

#include "UiFixture.h"
#include "ui/update/UpdateDialogs.h"

namespace nimbra::ui {
namespace {

using linux_update::OfferChoice;
using linux_update::UpdateOffer;

class UpdateDialogsTest : public UiFixture {
 protected:
  UpdateDialogsTest() {
    // Connected in the constructor body, after the member `dialogs` was built. Each dialogShown
    // overwrites `shown`, so it holds the dialog most recently shown.
    QObject::connect(&dialogs, &UpdateDialogs::dialogShown, [this](QWidget* d) { shown = d; });
  }

  // Looks up a named child of the latest dialog. A missing dialog or child is reported by name
  // through EXPECT, and nullptr is returned.
  template <typename T>
  T* child(const char* name) {
    EXPECT_TRUE(shown) << "no dialog";
    auto* found = shown ? shown->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // A closed dialog deletes itself on a later turn.
  static void settle() {
    nextTurn();
    // The closed dialog's deletion waits as a DeferredDelete event. Sending those events here
    // deletes it, so `shown` already reads null in the same test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The notes hold markup, an ampersand and a script tag, so the plain-text test can see them
  // shown as they are. The last number is the same total the progress test halves.
  static UpdateOffer offer() {
    return UpdateOffer{"0.5.11",
                       "0.5.10",
                       "NIMBRA 0.5.11",
                       "<b>Faster</b> & <script>x</script>",
                       "https://brisval.example/notes",
                       3'500'000};
  }

  // Built from `binding`, which exists by now because UiFixture, the base class, is fully
  // constructed before this member.
  UpdateDialogs dialogs{*binding};
  QPointer<QWidget> shown;
};

TEST_F(UpdateDialogsTest, TheAvailableDialogsThreeChoicesReachTheUpdaterOnce) {
  // The button clicked, or "" for Escape.
  struct Case {
    const char* name;
    const char* button;
    OfferChoice expected;
  };
  // The Escape row has an empty `button` and expects later, the answer that neither installs nor
  // skips.
  const Case cases[] = {
      {"install", "updateInstall", OfferChoice::install},
      {"skip", "updateSkip", OfferChoice::skip},
      {"later", "updateLater", OfferChoice::later},
      {"escape", "", OfferChoice::later},
  };
  for (const auto& c : cases) {
    // A fresh vector for each case. A second callback from the same dialog would then show up as a
    // second entry and fail the equality.
    std::vector<OfferChoice> chosen;
    dialogs.showUpdateAvailable(offer(), [&](OfferChoice choice) { chosen.push_back(choice); });
    ASSERT_TRUE(shown) << c.name;
    // `*c.button` is the first character, which is zero only for the Escape row's empty text.
    if (*c.button) {
      QTest::mouseClick(child<QPushButton>(c.button), Qt::LeftButton);
    } else {
      QTest::keyClick(shown, Qt::Key_Escape);
    }
    // Settling before the checks lets the closed dialog be deleted, so both the single choice and
    // the null pointer can be seen.
    settle();
    EXPECT_EQ(chosen, std::vector<OfferChoice>{c.expected}) << c.name;
    EXPECT_TRUE(shown.isNull()) << c.name << ": the dialog closes and goes";
  }
}

TEST_F(UpdateDialogsTest, ReleaseNotesAreShownAsPlainTextWithTheLinkAsAButton) {
  dialogs.showUpdateAvailable(offer(), [](OfferChoice) {});
  // The notes come back unchanged, tags and ampersand included, which a rich-text view would have
  // interpreted.
  EXPECT_EQ(child<QPlainTextEdit>("updateNotes")->toPlainText(),
            "<b>Faster</b> & <script>x</script>");
  // The heading's PlainText format keeps the version title from being read as markup.
  EXPECT_EQ(child<QLabel>("updateHeading")->textFormat(), Qt::PlainText);
  // The address is reached through a button whose tooltip carries it.
  EXPECT_EQ(child<QPushButton>("updateNotesLink")->toolTip(), "https://brisval.example/notes");
  EXPECT_TRUE(child<QLabel>("updateMessage")
                  ->text()
                  .startsWith("NIMBRA 0.5.11 is available.\nYou have version 0.5.10."));
  shown->close();
}

TEST_F(UpdateDialogsTest, ProgressFillsAndCancelStopsTheDownloadOnce) {
  int cancels = 0;
  dialogs.showDownloadStarted(offer(), [&] { ++cancels; });
  auto* bar = child<QProgressBar>("updateProgress");
  // A maximum of 0 is QProgressBar's busy mode, used while no byte count is known.
  EXPECT_EQ(bar->maximum(), 0) << "busy until bytes arrive";
  dialogs.showDownloadProgress(1'750'000, 3'500'000);
  // 1,750,000 of 3,500,000 is half, so the value times two equals the maximum whatever scale the
  // bar uses.
  EXPECT_EQ(bar->value() * 2, bar->maximum());
  QTest::mouseClick(child<QPushButton>("updateCancel"), Qt::LeftButton);
  settle();
  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(shown.isNull());
  // Both calls arrive after the dialog is gone and must not bring it back or crash.
  dialogs.downloadEnded();  // the updater's word comes after the dialog went
  dialogs.showDownloadProgress(10, 20);

  dialogs.showDownloadStarted(offer(), [&] { ++cancels; });
  // downloadEnded closes the dialog by itself. `cancels` staying at 1 shows that this close does
  // not run the cancel callback.
  dialogs.downloadEnded();
  settle();
  EXPECT_TRUE(shown.isNull()) << "the end of a download closes its dialog";
  EXPECT_EQ(cancels, 1) << "without cancelling";
}

TEST_F(UpdateDialogsTest, QuestionsGiveTheCautiousAnswerOnEscapeAndNoneWhenTheProgramCloses) {
  std::optional<bool> allowed;
  dialogs.askAutomaticChecks([&](bool allow) { allowed = allow; });
  QTest::mouseClick(child<QPushButton>("updateCheckAutomatically"), Qt::LeftButton);
  EXPECT_EQ(allowed, true);
  dialogs.askAutomaticChecks([&](bool allow) { allowed = allow; });
  // Escape answers false, the cautious choice. A close from outside, further down, answers
  // nothing.
  QTest::keyClick(shown, Qt::Key_Escape);
  EXPECT_EQ(allowed, false);

  allowed.reset();
  dialogs.askAutomaticChecks([&](bool allow) { allowed = allow; });
  shown->close();  // as the program quitting closes every window
  settle();
  EXPECT_TRUE(shown.isNull());
  EXPECT_FALSE(allowed.has_value()) << "a close the user did not ask for answers nothing";

  std::optional<bool> restart;
  // The first argument is false here; the test checks only that Restart Now passes true.
  dialogs.showInstalled(false, [&](bool now) { restart = now; });
  QTest::mouseClick(child<QPushButton>("updateRestartNow"), Qt::LeftButton);
  EXPECT_EQ(restart, true);

  const std::string key = "The download ended before it was complete.";
  // The text given to showError appears unchanged as the message.
  dialogs.showError(key);
  EXPECT_EQ(child<QLabel>("updateMessage")->text(), QString::fromStdString(key));
  shown->close();
}

TEST_F(UpdateDialogsTest, AProgramThatEndsAnswersNothingForTheUser) {
  bool answered = false;
  QPointer<QWidget> question;
  {
    // Built in an inner scope so its destructor runs before the checks. The question it showed
    // must go with it, without calling the answer callback.
    UpdateDialogs going(*binding);
    QObject::connect(&going, &UpdateDialogs::dialogShown, [&](QWidget* d) { question = d; });
    going.askAutomaticChecks([&](bool) { answered = true; });
    ASSERT_TRUE(question);
  }
  EXPECT_TRUE(question.isNull()) << "the question goes with the dialogs";
  EXPECT_FALSE(answered) << "ending the program is no \"Don't Check\"";
}

}  // namespace
}  // namespace nimbra::ui
