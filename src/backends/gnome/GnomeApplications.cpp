/*
 * Describes running processes as RunningApp values, from the shell snapshot, the process table
 * under procRoot and desktop entries in the XDG data dirs. applicationOf uses a pid's front-most
 * window for its app id. It reads Name and Icon from the matching desktop file, then falls back to
 * the process's comm name and then to the bundle id. applicationsOf runs it once per distinct pid
 * that owns a window, front to back.
 */
#include "backends/gnome/GnomeApplications.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "backends/linux/DesktopEntry.h"

namespace nimbra::gnome {

namespace {

// comm holds the kernel's short process name with a trailing newline, which getline drops. An
// unreadable or empty file gives nullopt.
std::optional<std::string> processName(ProcessID pid, const std::string& procRoot) {
  std::ifstream in(procRoot + "/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!in || !std::getline(in, name) || name.empty()) return std::nullopt;
  return name;
}

std::optional<std::map<std::string, std::string>> desktopEntry(const std::string& file,
                                                                const ApplicationSources& sources) {
  // A name holding '/' is refused, so the lookup stays inside each dir's applications folder.
  if (file.empty() || file.find('/') != std::string::npos) return std::nullopt;
  // The first dir that opens the file wins, so the user's data dir, listed first by
  // dataDirsFromEnvironment, shadows system entries.
  for (const auto& dir : sources.dataDirs) {
    std::ifstream in(dir / "applications" / file);
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    return linux_backend::readDesktopEntryGroup(text.str());
  }
  return std::nullopt;
}

std::optional<std::string> value(const std::optional<std::map<std::string, std::string>>& entry,
                                 const char* key) {
  if (!entry) return std::nullopt;
  const auto it = entry->find(key);
  // A missing entry, a missing key and an empty value all give nullopt, so the caller moves on to
  // its next fallback.
  if (it == entry->end() || it->second.empty()) return std::nullopt;
  return it->second;
}

}  // namespace

std::vector<std::filesystem::path> dataDirsFromEnvironment() {
  std::vector<std::filesystem::path> dirs;
  if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home) {
    dirs.emplace_back(home);
  } else if (const char* user = std::getenv("HOME"); user && *user) {
    dirs.push_back(std::filesystem::path(user) / ".local/share");
  }
  const char* system = std::getenv("XDG_DATA_DIRS");
  // Follows the XDG base-directory defaults. Empty parts are dropped, so "a::b" gives a and b.
  std::string list = system && *system ? system : "/usr/local/share:/usr/share";
  std::stringstream in(list);
  for (std::string dir; std::getline(in, dir, ':');)
    if (!dir.empty()) dirs.emplace_back(dir);
  return dirs;
}

std::optional<RunningApp> applicationOf(ProcessID pid, const ShellSnapshot& snapshot,
                                        const ApplicationSources& sources) {
  if (pid <= 0) return std::nullopt;
  std::error_code error;
  if (!std::filesystem::exists(sources.procRoot + "/" + std::to_string(pid), error)) return std::nullopt;
  RunningApp app;
  app.pid = pid;
  // Stays accessory unless the loop below finds a window owned by this pid.
  app.policy = ActivationPolicy::accessory;
  std::string entryFile;
  const auto& list = snapshot.windows.bottomToTop;
  // Walks from the top and stops at the first match, so the front-most window decides the app id.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (static_cast<ProcessID>(it->pid) != pid || it->id == kBackdropEntry) continue;
    app.policy = ActivationPolicy::regular;
    entryFile = it->appId;
    std::string id = it->appId;
    // For example, "org.example.Editor.desktop" becomes "org.example.Editor", 8 characters
    // shorter; an empty app id falls back to the window class.
    if (id.ends_with(".desktop")) id.resize(id.size() - 8);
    if (id.empty()) id = it->wmClass;
    if (!id.empty()) app.bundleID = id;
    break;
  }
  // entryFile is the raw app id with its suffix. With no window it stays empty and desktopEntry
  // returns nullopt at once.
  const auto entry = desktopEntry(entryFile, sources);
  app.localizedName = value(entry, "Name");
  app.iconName = value(entry, "Icon");
  if (!app.localizedName) app.localizedName = processName(pid, sources.procRoot);
  if (!app.localizedName) app.localizedName = app.bundleID;
  return app;
}

std::vector<RunningApp> applicationsOf(const ShellSnapshot& snapshot, const ApplicationSources& sources) {
  std::vector<RunningApp> apps;
  std::set<ProcessID> seen;
  const auto& list = snapshot.windows.bottomToTop;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const auto pid = static_cast<ProcessID>(it->pid);
    // seen.insert fails for a pid already listed, so each pid appears once, at its front-most
    // window. A pid whose process has gone is still dropped by applicationOf.
    if (pid <= 0 || it->id == kBackdropEntry || !seen.insert(pid).second) continue;
    if (auto app = applicationOf(pid, snapshot, sources)) apps.push_back(std::move(*app));
  }
  return apps;
}

}  // namespace nimbra::gnome
