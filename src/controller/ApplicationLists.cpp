#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "controller/NimbraController.h"
#include "model/TextKey.h"

namespace nimbra {

namespace {

// Orders names as the user's language does, ignoring letter case: "Mail",
// "safari", "zed" rather than byte order.
class NameOrder {
 public:
  NameOrder() {
    UErrorCode status = U_ZERO_ERROR;
    // Without a configured language ICU falls back to the POSIX locale,
    // whose order is the byte order; the root order is the neutral one.
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getName()) == "en_US_POSIX") locale = icu::Locale::getRoot();
    collator_.reset(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status)) collator_.reset();
    if (collator_) collator_->setStrength(icu::Collator::SECONDARY);
  }
  bool less(const std::string& a, const std::string& b) const {
    if (!collator_) return a < b;
    UErrorCode status = U_ZERO_ERROR;
    const auto r = collator_->compareUTF8(a, b, status);
    return U_SUCCESS(status) ? r == UCOL_LESS : a < b;
  }

 private:
  std::unique_ptr<icu::Collator> collator_;
};

}  // namespace

void NimbraController::updateRunningApps() {
  const Batch batch(*this);
  // An application that ended may have been the locked one's.
  wakeMonitorClock();
  const auto own = platform_.workspace.ownBundleIdentifier();
  std::vector<AppChoice> apps;
  for (const auto& app : platform_.workspace.runningApplications()) {
    if (app.policy != ActivationPolicy::regular || !app.bundleID) continue;
    if (own && *app.bundleID == *own) continue;
    if (app.pid == platform_.workspace.ownProcessID()) continue;
    AppChoice choice{*app.bundleID, app.localizedName.value_or(*app.bundleID), app.iconName};
    // Several instances of one application are listed once.
    if (std::find(apps.begin(), apps.end(), choice) == apps.end())
      apps.push_back(std::move(choice));
  }
  const NameOrder order;
  std::stable_sort(apps.begin(), apps.end(), [&](const AppChoice& a, const AppChoice& b) {
    return order.less(a.name, b.name);
  });
  publish(runningApps_, std::move(apps), ControllerProperty::runningApps);
}

namespace {
std::set<std::string> withMembership(std::set<std::string> apps, const std::string& bundleID,
                                     bool member) {
  if (member) {
    apps.insert(bundleID);
  } else {
    apps.erase(bundleID);  // removing an absent member is no error
  }
  return apps;
}
}  // namespace

void NimbraController::setIgnored(const std::string& bundleID, bool ignored) {
  const Batch batch(*this);
  setIgnoredApps(withMembership(ignoredApps_, bundleID, ignored));
}

void NimbraController::setCompanion(const std::string& bundleID, bool companion) {
  const Batch batch(*this);
  setCompanionApps(withMembership(companionApps_, bundleID, companion));
}

void NimbraController::ignoreCurrentApp() {
  const Batch batch(*this);
  if (!lastExternalApp_ || !lastExternalApp_->bundleID) return;
  const std::string id = *lastExternalApp_->bundleID;
  setIgnored(id, !ignoredApps_.contains(id));
}

std::string NimbraController::currentAppName() const {
  if (lastExternalApp_ && lastExternalApp_->localizedName) return *lastExternalApp_->localizedName;
  return textKey("Current app");
}

bool NimbraController::currentAppIsIgnored() const {
  return lastExternalApp_ && lastExternalApp_->bundleID &&
         ignoredApps_.contains(*lastExternalApp_->bundleID);
}

}  // namespace nimbra
