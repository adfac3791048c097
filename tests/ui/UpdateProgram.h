/*
 * Assembles the whole update path for tests against a real feed: a Qt main loop, a simulated
 * platform on that loop, the real Linux updater in the platform's updater slot, and the model,
 * binding and dialogs on top. The updater presents through those dialogs, and each dialog they
 * show is kept in `shown`. waitFor turns Qt's loop in real time, so network replies and posted
 * tasks arrive while a test polls a condition.
 */
#pragma once

#include <QPointer>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "BuildSettings.h"
#include "appmodel/AppModel.h"
#include "backends/linux/update/LinuxUpdater.h"
#include "backends/qt/QtMainLoop.h"
#include "backends/sim/SimPlatform.h"
#include "ui/ModelBinding.h"
#include "ui/update/UpdateDialogs.h"

namespace nimbra::ui {

// The program's update chain on a simulated desktop: the build's own update
// configuration, the real Linux updater reading `feedAddress`, the model and
// the dialogs, all on Qt's loop in real time.
struct UpdateProgram {
  // `loop` and `sim` are declared before `updater`, so both exist when the initializer list opens
  // the settings under the build's identifier.
  UpdateProgram(const std::string& feedAddress, const std::string& resources)
      : updater(loop, sim.settings.open(build::identifier), options(feedAddress)) {
    sim.desktop.addOwnApp();
    const Platform base = sim.platform();
    // The simulated platform, copied with only the updater slot replaced, so the model drives the
    // real updater.
    const Platform platform{base.loop,    base.queues,     base.windows,
                            base.panels,  base.workspace,  base.accessibility,
                            base.hotkeys, base.loginItems, base.settings,
                            updater,      base.system};
    AppModelOptions o;
    o.controller.printLine = [](const std::string&) {};
    o.controller.logLine = [](const std::string&) {};
    o.resourcesDirectory = resources;
    model = std::make_unique<AppModel>(platform, std::move(o));
    model->start();
    binding = std::make_unique<ModelBinding>(*model);
    dialogs = std::make_unique<UpdateDialogs>(*binding);
    // Set only once the dialogs exist. The destructor clears it first, so the updater holds no
    // presenter while the members are destroyed.
    updater.setPresenter(dialogs.get());
    QObject::connect(dialogs.get(), &UpdateDialogs::dialogShown, [this](QWidget* d) { shown = d; });
  }
  ~UpdateProgram() {
    updater.setPresenter(nullptr);
    // Deletes the last shown dialog, if one is left. QPointer reads null if Qt already deleted it,
    // and deleting null does nothing.
    delete shown.data();
  }

  static linux_update::LinuxUpdaterOptions options(const std::string& feedAddress) {
    linux_update::LinuxUpdaterOptions o;
    o.feedAddress = feedAddress;
    o.publicKey = build::updatePublicKey;
    o.runningVersion = build::version;
    // Downloads go under the system's temporary directory.
    o.downloadsParent = std::filesystem::temp_directory_path();
    return o;
  }

  // Runs Qt's loop until `done` holds; false after `limit`.
  static bool waitFor(const std::function<bool()>& done,
                      std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // qWait processes events while it waits, which is how the updater's replies reach the
      // condition.
      QTest::qWait(10);
    }
    return true;
  }

  qt::QtMainLoop loop;
  sim::SimPlatform sim{&loop};
  linux_update::LinuxUpdater updater;
  std::unique_ptr<AppModel> model;
  std::unique_ptr<ModelBinding> binding;
  std::unique_ptr<UpdateDialogs> dialogs;
  QPointer<QWidget> shown;
};

}  // namespace nimbra::ui
