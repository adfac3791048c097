// Renders the updater's dialogs as a person sees them, for looking at: each
// question and notice in English, and the update offer in Arabic (right to
// left). Writes PNGs into the folder given as the first argument and prints
// their paths. Not a test.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <functional>
#include <iostream>
#include <memory>

#include "SampleDesktop.h"
#include "UpdateProgram.h"
#include "backends/sim/SimPlatform.h"
#include "ui/ModelBinding.h"
#include "ui/update/UpdateDialogs.h"

namespace nimbra::ui {
namespace {

using linux_update::OfferChoice;
using linux_update::UpdateOffer;

// One picture: the name used in the file name, the language the model is set to, and the call that
// shows the dialog.
struct Shot {
  const char* name;
  NimbraLanguage language;
  std::function<void(UpdateDialogs&)> show;
};

// Notes as bullet lines, so the picture shows wrapped text over several lines. The size matches
// the total in the downloading shot.
UpdateOffer sampleOffer() {
  return UpdateOffer{
      "0.5.11",
      "0.5.10",
      "NIMBRA 0.5.11",
      "• The backdrop follows a moved window sooner.\n• Compatibility mode keeps "
      "dialogs of the focus application clear.\n• Fixes a rare crash when a screen is unplugged.",
      "https://brisval.example/nimbra/release-notes/0.5.11",
      3'412'000};
}

// A check the user starts on the About card against the build's own feed
// address, on the update host of the example domain that nobody serves.
int renderRealCheck(const QString& folder, const QString& resources) {
  // The build's own feed address, or an empty text when it has none.
  UpdateProgram program(ownBuildInfo().feedAddress.value_or(""), resources.toStdString());
  auto& updates = program.model->updates();
  if (!updates.configurationIsValid() ||
      !program.waitFor([&] { return updates.canCheckForUpdates(); })) {
    std::cerr << "the build's updater did not start" << std::endl;
    return 1;
  }
  updates.checkForUpdates();
  // A longer limit than waitFor's 20 seconds, allowing for a slow answer from the network.
  if (!program.waitFor([&] { return !program.shown.isNull(); }, std::chrono::seconds(60))) {
    std::cerr << "the check did not end within a minute" << std::endl;
    return 1;
  }
  // adjustSize gives the dialog its preferred size before grab renders it off screen.
  program.shown->adjustSize();
  const QString path = QDir(folder).filePath("update-real-check.png");
  if (!program.shown->grab().save(path)) return 1;
  std::cout << path.toStdString() << std::endl;
  return 0;
}

int render(const QString& folder, const QString& resources) {
  // One row per dialog, each with a callback that ignores its answer. Only the Arabic row changes
  // the language.
  const Shot shots[] = {
      {"ask", NimbraLanguage::english, [](UpdateDialogs& d) { d.askAutomaticChecks([](bool) {}); }},
      {"up-to-date", NimbraLanguage::english, [](UpdateDialogs& d) { d.showUpToDate("0.5.10"); }},
      {"available", NimbraLanguage::english,
       [](UpdateDialogs& d) { d.showUpdateAvailable(sampleOffer(), [](OfferChoice) {}); }},
      {"available-arabic", NimbraLanguage::arabic,
       [](UpdateDialogs& d) { d.showUpdateAvailable(sampleOffer(), [](OfferChoice) {}); }},
      {"downloading", NimbraLanguage::english,
       [](UpdateDialogs& d) {
         d.showDownloadStarted(sampleOffer(), [] {});
         // 1,290,000 of 3,412,000 bytes is about 38 per cent, so the bar is visibly part filled.
         d.showDownloadProgress(1'290'000, 3'412'000);
       }},
      {"ready", NimbraLanguage::english,
       [](UpdateDialogs& d) { d.showReadyToInstall(sampleOffer(), [](bool) {}); }},
      {"installed", NimbraLanguage::english,
       [](UpdateDialogs& d) { d.showInstalled(false, [](bool) {}); }},
      {"error", NimbraLanguage::english,
       [](UpdateDialogs& d) {
         d.showError(
             "The update server could not be reached. Check your internet connection and try again "
             "later.");
       }},
  };
  // mkpath also creates missing parent folders, and succeeds when the folder already exists.
  QDir().mkpath(folder);
  for (const Shot& shot : shots) {
    // A fresh simulated desktop and model for each shot, so one shot's language does not carry
    // into the next.
    sim::SimPlatform sim;
    auto model = sampleModel(sim, resources);
    // Set and settled before the binding and dialogs are made, so the dialog is built in that
    // language.
    model->language().setSelection(shot.language);
    settle(sim);
    ModelBinding binding(*model);
    UpdateDialogs dialogs(binding);
    QPointer<QWidget> shown;
    QObject::connect(&dialogs, &UpdateDialogs::dialogShown, [&](QWidget* d) { shown = d; });
    shot.show(dialogs);
    // Settling after the call lets queued model updates and the dialog's layout run before the
    // grab.
    settle(sim);
    if (!shown) {
      std::cerr << "no dialog for " << shot.name << std::endl;
      return 1;
    }
    shown->adjustSize();
    const QString path = QDir(folder).filePath(QString("update-%1.png").arg(shot.name));
    if (!shown->grab().save(path)) {
      std::cerr << "cannot write " << path.toStdString() << std::endl;
      return 1;
    }
    std::cout << path.toStdString() << std::endl;
    // Deleted before this iteration's dialogs, binding and model go out of scope.
    delete shown.data();
  }
  // The real check runs last, and its result is the program's exit code.
  return renderRealCheck(folder, resources);
}

}  // namespace
}  // namespace nimbra::ui

int main(int argc, char** argv) {
  // Offscreen unless the environment chooses a platform, so no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Checked after QApplication, which takes the Qt options it recognises out of argc and argv.
  if (argc != 3) {
    std::cerr << "usage: update_screenshots <output folder> <resources folder>" << std::endl;
    return 2;
  }
  return nimbra::ui::render(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
}
