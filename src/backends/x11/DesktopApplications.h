#pragma once

// Naming running X11 applications after their desktop files.
//
// Implements:
// - An index of the .desktop files in $XDG_DATA_HOME/applications (default
//   ~/.local/share/applications) and each $XDG_DATA_DIRS folder's
//   applications/ (default /usr/local/share:/usr/share), read once. An id
//   found in an earlier folder hides the same id in later ones, as the
//   freedesktop menu rules say. Files in sub-folders are not read.
// - identify(): the identifier is the desktop-file id ("org.example.Editor")
//   when one can be found, checked in this order: _GTK_APPLICATION_ID as it
//   is; the WM_CLASS class, then instance, equal (ignoring case) to a
//   file's StartupWMClass; the class, then instance, equal (ignoring case)
//   to a file's id. Ties go to the first folder, then the smallest id, so
//   the answer is the same on every run. Without a file the identifier is
//   the WM_CLASS class; without WM_CLASS there is none.
// - The name is the file's Name[lang] for the user's language (LC_ALL,
//   LC_MESSAGES, LANG: "de_DE.UTF-8" tries Name[de_DE], then Name[de]),
//   else Name, else the WM_CLASS class.
//
// Not implemented: Hidden/NoDisplay entries are still matched; the
// Name[lang@modifier] forms; watching the folders for new files.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nimbra::x11 {

struct WmClass {
  std::string instance;
  std::string className;
};

// WM_CLASS's two NUL-terminated strings; none when the value has no class.
std::optional<WmClass> parseWmClass(const std::string& value);

struct AppIdentity {
  std::optional<std::string> identifier;
  std::optional<std::string> name;
  std::optional<std::string> icon;  // the entry's Icon
  friend bool operator==(const AppIdentity&, const AppIdentity&) = default;
};

class DesktopApplications {
 public:
  struct Entry {
    std::string id;  // file name without ".desktop"
    std::string name;
    std::string startupWMClass;
    std::string icon;
  };

  // Reads the folders, earlier ones first; `language` as in LANG.
  DesktopApplications(const std::vector<std::filesystem::path>& folders,
                      const std::string& language);
  // The folders and language of the user's environment.
  static DesktopApplications fromEnvironment();

  AppIdentity identify(const std::optional<std::string>& gtkApplicationId,
                       const std::optional<WmClass>& wmClass) const;
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  const Entry* find(const std::string& text, bool byWmClass) const;

  std::vector<Entry> entries_;  // folder order, then id order
};

}  // namespace nimbra::x11
