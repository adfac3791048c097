/*
 * Implements the updater's presenter calls with separate, self-deleting windows. Each question
 * maps a button index to the updater's answer type; its dismissed index picks the cautious answer.
 * present() records every window in open_ through QPointers, which become null when a window
 * deletes itself. The destructor uses open_ to disarm and delete what is left. progress_ holds the
 * one download window that the progress and end calls talk to.
 */
#include "ui/update/UpdateDialogs.h"

#include <QLocale>

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/update/UpdateChoiceDialog.h"
#include "ui/update/UpdateProgressDialog.h"

namespace nimbra::ui {

using linux_update::OfferChoice;
using linux_update::UpdateOffer;
using Button = UpdateChoiceDialog::Button;

UpdateDialogs::UpdateDialogs(ModelBinding& binding, QObject* parent)
    : QObject(parent), binding_(binding) {}

// Windows already gone show up as null QPointers and are skipped. Choice dialogs are disarmed
// before deletion, so their callbacks never run on the user's behalf.
UpdateDialogs::~UpdateDialogs() {
  for (const auto& dialog : open_) {
    if (!dialog) continue;
    if (auto* choice = qobject_cast<UpdateChoiceDialog*>(dialog.data())) choice->disarm();
    delete dialog.data();
  }
}

void UpdateDialogs::present(QDialog* dialog) {
  // Drops entries for windows that have already deleted themselves, so open_ only grows with
  // windows that are still open.
  std::erase_if(open_, [](const QPointer<QDialog>& d) { return d.isNull(); });
  open_.emplace_back(dialog);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  Q_EMIT dialogShown(dialog);
}

namespace {

// Sizes are formatted in the user's chosen language, not the system locale.
QString sizeText(ModelBinding& binding, std::uint64_t bytes) {
  return QLocale(QString::fromStdString(binding.language().effectiveCode()))
      .formattedDataSize(static_cast<qint64>(bytes));
}

}  // namespace

void UpdateDialogs::askAutomaticChecks(std::function<void(bool allow)> answer) {
  auto* dialog = new UpdateChoiceDialog(
      binding_, text(binding_, "Check for updates automatically?"),
      text(binding_,
           "NIMBRA can look for a new version once a day. You can also check at any time from the "
           "panel or the About page."),
      {{text(binding_, "Don’t Check"), "updateDontCheck"},
       {text(binding_, "Check Automatically"), "updateCheckAutomatically", true}},
      0, [answer](int choice) { answer(choice == 1); });
  present(dialog);
}

void UpdateDialogs::showUpToDate(const std::string& runningVersion) {
  auto* dialog = new UpdateChoiceDialog(
      binding_, text(binding_, "You’re up to date!"),
      formatted(binding_, "NIMBRA %@ is the newest version available.", runningVersion),
      {{text(binding_, "OK"), "updateOk", true}}, 0, [](int) {});
  present(dialog);
}

void UpdateDialogs::showUpdateAvailable(const UpdateOffer& offer,
                                        std::function<void(OfferChoice)> choose) {
  // The order matches the buttons below: index 0 skip, 1 later, 2 install. The dismissed index 1
  // means closing the window answers "later", never install or skip.
  static constexpr OfferChoice kChoices[] = {OfferChoice::skip, OfferChoice::later,
                                             OfferChoice::install};
  const QString message =
      formatted(binding_, "NIMBRA %@ is available.", offer.version) + "\n" +
      formatted(binding_, "You have version %@.", offer.runningVersion) + " " +
      formatted(binding_, "Download size: %@.", sizeText(binding_, offer.size).toStdString());
  auto* dialog = new UpdateChoiceDialog(
      binding_, text(binding_, "A new version of NIMBRA is available."), message,
      {{text(binding_, "Skip This Version"), "updateSkip"},
       {text(binding_, "Remind Me Later"), "updateLater"},
       {text(binding_, "Install Update"), "updateInstall", true}},
      1, [choose](int choice) { choose(kChoices[choice]); });
  // An empty notes string adds nothing; setNotes returns early.
  dialog->setNotes(QString::fromStdString(offer.notes));
  if (offer.notesLink) {
    // The link button opens the address only when clicked.
    dialog->setNotesLink(text(binding_, "Release Notes"), QString::fromStdString(*offer.notesLink));
  }
  present(dialog);
}

void UpdateDialogs::showDownloadStarted(const UpdateOffer& offer, std::function<void()> cancel) {
  // A window left over from an earlier download is closed through finish(), which drops its cancel
  // callback, so the new download is not cancelled.
  if (progress_) progress_->finish();
  progress_ = new UpdateProgressDialog(
      binding_, formatted(binding_, "Downloading NIMBRA %@…", offer.version), std::move(cancel));
  present(progress_);
}

void UpdateDialogs::showDownloadProgress(std::uint64_t received, std::uint64_t total) {
  // progress_ is a QPointer, so once the user has closed the window the updates do nothing.
  if (progress_) progress_->setProgress(received, total);
}

void UpdateDialogs::downloadEnded() {
  // Closes without cancelling. The download has ended on its own, so a cancel would be wrong.
  if (progress_) progress_->finish();
}

void UpdateDialogs::showReadyToInstall(const UpdateOffer& offer,
                                       std::function<void(bool install)> answer) {
  auto* dialog = new UpdateChoiceDialog(
      binding_, formatted(binding_, "NIMBRA %@ is ready to install.", offer.version),
      text(binding_,
           "The download is complete and its signature checked out. Installing may ask for an "
           "administrator password."),
      {{text(binding_, "Cancel"), "updateCancel"},
       {text(binding_, "Install"), "updateInstallNow", true}},
      0, [answer](int choice) { answer(choice == 1); });
  present(dialog);
}

void UpdateDialogs::showInstalled(bool handedOver, std::function<void(bool restartNow)> answer) {
  // handedOver picks wording that sends the user to their software installer instead of saying the
  // update is done.
  const QString message = handedOver ? text(binding_,
                                            "The update was opened in your software installer. "
                                            "Restart NIMBRA once it is installed.")
                                     : text(binding_, "Restart NIMBRA to use the new version.");
  auto* dialog = new UpdateChoiceDialog(
      binding_,
      text(binding_, handedOver ? "Finish the installation" : "The update was installed."), message,
      {{text(binding_, "Later"), "updateRestartLater"},
       {text(binding_, "Restart Now"), "updateRestartNow", true}},
      0, [answer](int choice) { answer(choice == 1); });
  present(dialog);
}

void UpdateDialogs::showError(const std::string& message) {
  auto* dialog = new UpdateChoiceDialog(binding_, text(binding_, "The update did not succeed."),
                                        text(binding_, message),
                                        {{text(binding_, "OK"), "updateOk", true}}, 0, [](int) {});
  present(dialog);
}

}  // namespace nimbra::ui
