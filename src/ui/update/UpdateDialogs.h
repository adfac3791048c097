#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <vector>

#include "backends/linux/update/UpdatePresenter.h"

namespace nimbra::ui {

class ModelBinding;
class UpdateProgressDialog;

// The updater's dialogs in the user's language: the automatic-check question,
// "up to date", an available update (release notes as plain text, a notes
// link opened only on the user's click) with install / skip / later, the
// download's progress with cancel, ready to install, installed with the offer
// to restart, and errors in plain words. Each dialog stands alone (not
// modal) and deletes itself when closed; closing one without a choice gives
// the cautious answer.
class UpdateDialogs final : public QObject, public linux_update::UpdatePresenter {
  Q_OBJECT

 public:
  explicit UpdateDialogs(ModelBinding& binding, QObject* parent = nullptr);
  // Closes what is still open without answering for the user: a program
  // that ends has not been told "no".
  ~UpdateDialogs() override;

  void askAutomaticChecks(std::function<void(bool allow)> answer) override;
  void showUpToDate(const std::string& runningVersion) override;
  void showUpdateAvailable(const linux_update::UpdateOffer& offer,
                           std::function<void(linux_update::OfferChoice)> choose) override;
  void showDownloadStarted(const linux_update::UpdateOffer& offer,
                           std::function<void()> cancel) override;
  void showDownloadProgress(std::uint64_t received, std::uint64_t total) override;
  void downloadEnded() override;
  void showReadyToInstall(const linux_update::UpdateOffer& offer,
                          std::function<void(bool install)> answer) override;
  void showInstalled(bool handedOver, std::function<void(bool restartNow)> answer) override;
  void showError(const std::string& message) override;

 Q_SIGNALS:
  // A dialog was shown (tests and screenshots find it through this).
  void dialogShown(QWidget* dialog);

 private:
  void present(QDialog* dialog);

  ModelBinding& binding_;
  std::vector<QPointer<QDialog>> open_;
  QPointer<UpdateProgressDialog> progress_;
};

}  // namespace nimbra::ui
