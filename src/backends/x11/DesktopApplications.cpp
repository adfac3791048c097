/*
 * Collects .desktop applications from XDG data folders and matches X windows against them. Folders
 * are read in the given order, files within a folder sorted by path, and the first file with a
 * given stem wins, so the user's folder, listed first by fromEnvironment, shadows system ones.
 * Each entry keeps its file-stem id, Name (localised when a Name[lang] matches), StartupWMClass
 * and Icon, and identify() picks an entry for a window from these.
 */
#include "backends/x11/DesktopApplications.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include "backends/linux/DesktopEntry.h"

namespace nimbra::x11 {
namespace {

namespace fs = std::filesystem;

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    // Only ASCII A to Z fold, by adding 32; other bytes must match exactly, and strings of
    // different length never match.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// "de_DE.UTF-8@euro" -> {"de_DE", "de"}.
std::vector<std::string> languageKeys(std::string language) {
  // "de_DE.UTF-8@euro" is cut to "de_DE". C and POSIX name no language, so entries keep their
  // plain Name.
  language = language.substr(0, language.find_first_of(".@"));
  if (language.empty() || language == "C" || language == "POSIX") return {};
  std::vector<std::string> keys{language};
  if (auto underscore = language.find('_'); underscore != std::string::npos) {
    keys.push_back(language.substr(0, underscore));
  }
  return keys;
}

// The localised key of the [Desktop Entry] group, which the shared reader
// leaves out.
std::optional<std::string> localised(std::string_view text, const std::string& key) {
  bool inGroup = false;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("[")) {
      inGroup = line.starts_with("[Desktop Entry]");
      continue;
    }
    // A line counts only if spaces alone stand between the key and '='. The first such line in the
    // group wins.
    if (!inGroup || !line.starts_with(key)) continue;
    const auto rest = std::string_view(line).substr(key.size());
    const auto equals = rest.find('=');
    if (equals == std::string_view::npos) continue;
    auto spaces = rest.substr(0, equals).find_first_not_of(' ');
    if (spaces == std::string_view::npos) return std::string(rest.substr(equals + 1));
  }
  return std::nullopt;
}

std::optional<DesktopApplications::Entry> readEntry(const fs::path& file,
                                                    const std::vector<std::string>& languages) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  // The file is read once, and both the shared reader and the localised lookup parse this same
  // text.
  const auto group = linux_backend::readDesktopEntryGroup(text.str());
  if (!group) return std::nullopt;
  DesktopApplications::Entry e{file.stem().string(), "", ""};
  if (auto it = group->find("Name"); it != group->end()) e.name = it->second;
  if (auto it = group->find("StartupWMClass"); it != group->end()) e.startupWMClass = it->second;
  if (auto it = group->find("Icon"); it != group->end()) e.icon = it->second;
  // Languages run from most to least specific, so Name[de_DE] is preferred to Name[de].
  for (const auto& lang : languages) {
    if (auto name = localised(text.str(), "Name[" + lang + "]")) {
      e.name = *name;
      break;
    }
  }
  return e;
}

}  // namespace

std::optional<WmClass> parseWmClass(const std::string& value) {
  // The value is "instance\0class\0". Example: "xterm\0XTerm\0" gives {xterm, XTerm}. A value
  // without a NUL, or with an empty class, gives nothing.
  const auto nul = value.find('\0');
  if (nul == std::string::npos) return std::nullopt;
  std::string className = value.substr(nul + 1);
  className = className.substr(0, className.find('\0'));
  if (className.empty()) return std::nullopt;
  return WmClass{value.substr(0, nul), className};
}

DesktopApplications::DesktopApplications(const std::vector<fs::path>& folders,
                                         const std::string& language) {
  const auto languages = languageKeys(language);
  std::set<std::string> seen;
  for (const auto& folder : folders) {
    std::error_code error;
    std::vector<fs::path> files;
    // With the error_code form, a folder that cannot be opened gives an empty listing instead of
    // throwing.
    for (const auto& item : fs::directory_iterator(folder, error)) {
      if (item.path().extension() == ".desktop") files.push_back(item.path());
    }
    std::ranges::sort(files);
    for (const auto& file : files) {
      // A file that fails to parse never enters seen, so a later file with the same stem can still
      // supply the entry.
      if (seen.contains(file.stem().string())) continue;
      if (auto e = readEntry(file, languages)) {
        seen.insert(e->id);
        entries_.push_back(std::move(*e));
      }
    }
  }
}

DesktopApplications DesktopApplications::fromEnvironment() {
  std::vector<fs::path> folders;
  std::string home = environment("XDG_DATA_HOME");
  if (home.empty() && !environment("HOME").empty()) home = environment("HOME") + "/.local/share";
  if (!home.empty()) folders.push_back(fs::path(home) / "applications");
  std::string dirs = environment("XDG_DATA_DIRS");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  std::istringstream list(dirs);
  for (std::string dir; std::getline(list, dir, ':');) {
    if (!dir.empty()) folders.push_back(fs::path(dir) / "applications");
  }
  std::string language = environment("LC_ALL");
  if (language.empty()) language = environment("LC_MESSAGES");
  if (language.empty()) language = environment("LANG");
  return DesktopApplications(folders, language);
}

const DesktopApplications::Entry* DesktopApplications::find(const std::string& text,
                                                            bool byWmClass) const {
  for (const auto& e : entries_) {
    // Entries are searched in list order, so the earlier folder wins among duplicates. Missing
    // keys are empty and never match.
    const std::string& key = byWmClass ? e.startupWMClass : e.id;
    if (!key.empty() && equalIgnoringCase(key, text)) return &e;
  }
  return nullptr;
}

AppIdentity DesktopApplications::identify(const std::optional<std::string>& gtkApplicationId,
                                          const std::optional<WmClass>& wmClass) const {
  const Entry* entry = nullptr;
  if (gtkApplicationId && !gtkApplicationId->empty()) {
    entry = find(*gtkApplicationId, false);
    if (!entry) {
      // An unknown GTK id still names the app: it becomes the id, the WM_CLASS class becomes the
      // name, and no further lookup happens.
      return AppIdentity{*gtkApplicationId,
                         wmClass ? std::optional(wmClass->className) : std::nullopt};
    }
  }
  // First the class, then the instance is tried against StartupWMClass, and then both against file
  // ids. Example: class "Firefox" without a StartupWMClass match finds firefox.desktop in the
  // second round.
  for (bool byWmClass : {true, false}) {
    if (entry || !wmClass) break;
    entry = find(wmClass->className, byWmClass);
    if (!entry) entry = find(wmClass->instance, byWmClass);
  }
  if (entry) {
    std::optional<std::string> name;
    if (!entry->name.empty())
      name = entry->name;
    else if (wmClass)
      name = wmClass->className;
    return AppIdentity{entry->id, name,
                       entry->icon.empty() ? std::nullopt : std::optional(entry->icon)};
  }
  if (!wmClass) return AppIdentity{};
  // Without an entry, the class serves as both id and name, with no icon.
  return AppIdentity{wmClass->className, wmClass->className};
}

}  // namespace nimbra::x11
