/*
 * Turns the processes behind a KWin window report into running-application records. applicationsOf
 * walks the view's windows in order and asks applicationOf once per process id. applicationOf
 * takes an identifier from that process's first window, looks it up as a desktop entry in the
 * folders fromEnvironment gathered, and falls back to the process's comm name. Every file read
 * goes through procRoot and the folder list.
 */
#include "backends/kwin/KWinApplications.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "backends/linux/DesktopEntry.h"

namespace nimbra::kwin {
namespace {

std::optional<std::string> processName(ProcessID pid, const std::string& procRoot) {
  std::ifstream in(procRoot + "/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!in || !std::getline(in, name) || name.empty()) return std::nullopt;
  return name;
}

std::optional<std::map<std::string, std::string>> desktopEntry(const std::string& id,
                                                               const ApplicationFolders& folders) {
  // An identifier with a slash would reach outside the applications folder, so it is refused, and
  // so is an empty one.
  if (id.empty() || id.find('/') != std::string::npos) return std::nullopt;
  for (const auto& folder : folders.applications) {
    std::ifstream in(folder / (id + ".desktop"));
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    // The first folder whose file parses wins, so the user's folder, listed first by
    // fromEnvironment, overrides the system ones.
    if (auto group = linux_backend::readDesktopEntryGroup(text.str())) return group;
  }
  return std::nullopt;
}

}  // namespace

ApplicationFolders ApplicationFolders::fromEnvironment() {
  ApplicationFolders f;
  const char* home = std::getenv("XDG_DATA_HOME");
  const char* user = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    f.applications.emplace_back(std::filesystem::path(home) / "applications");
  } else if (user != nullptr && *user != '\0') {
    f.applications.emplace_back(std::filesystem::path(user) / ".local/share/applications");
  }
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  // Empty entries, as in "/a::/b", are skipped by the loop below.
  std::string list = dirs != nullptr && *dirs != '\0' ? dirs : "/usr/local/share:/usr/share";
  std::stringstream in(list);
  for (std::string dir; std::getline(in, dir, ':');) {
    if (!dir.empty()) f.applications.emplace_back(std::filesystem::path(dir) / "applications");
  }
  return f;
}

std::optional<RunningApp> applicationOf(ProcessID pid, const KWinView& view, const ApplicationFolders& folders) {
  if (pid <= 0) return std::nullopt;
  std::error_code error;
  // A pid with no folder under procRoot is a gone process, so it yields none rather than an
  // accessory.
  if (!std::filesystem::exists(folders.procRoot + "/" + std::to_string(pid), error)) return std::nullopt;
  RunningApp app;
  app.pid = pid;
  app.policy = ActivationPolicy::accessory;
  // Only the pid's first window in view order names the application, and finding any window at all
  // makes it regular.
  for (const auto& v : view.windows) {
    if (v.window.pid != pid) continue;
    app.policy = ActivationPolicy::regular;
    const auto& w = v.window;
    // Set only when there is a name (gcc 12 at -O2 misreads an optional
    // set and then reset as used uninitialised).
    const std::string& id = !w.desktopFile.empty() ? w.desktopFile : w.resourceClass;
    if (!id.empty()) app.bundleID = id;
    break;
  }
  if (app.bundleID) {
    if (const auto entry = desktopEntry(*app.bundleID, folders)) {
      if (const auto name = entry->find("Name"); name != entry->end()) app.localizedName = name->second;
      if (const auto icon = entry->find("Icon"); icon != entry->end()) app.iconName = icon->second;
    }
  }
  // Fallbacks in order: the desktop entry's Name, the /proc comm name, then the identifier, which
  // may itself be absent.
  if (!app.localizedName) app.localizedName = processName(pid, folders.procRoot);
  if (!app.localizedName) app.localizedName = app.bundleID;
  return app;
}

std::vector<RunningApp> applicationsOf(const KWinView& view, const ApplicationFolders& folders) {
  std::vector<RunningApp> apps;
  std::set<ProcessID> seen;
  for (const auto& v : view.windows) {
    // The set keeps each pid once, in the order of its first window; pids of zero or below are
    // skipped.
    if (v.window.pid <= 0 || !seen.insert(v.window.pid).second) continue;
    if (auto app = applicationOf(v.window.pid, view, folders)) apps.push_back(std::move(*app));
  }
  return apps;
}

}  // namespace nimbra::kwin
