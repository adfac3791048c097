#pragma once

// The login item as an XDG autostart entry:
// <config folder>/autostart/<identifier>.desktop.
//
// Implements: status (enabled when the entry exists, is an application entry
// that runs this program, and is neither Hidden=true nor switched off with
// X-GNOME-Autostart-enabled=false; notRegistered when absent or not ours;
// notFound when the file cannot be read or is not a file), register (atomic replace, mode
// 0644), unregister (removing an absent entry succeeds, also when a
// file stands in place of the autostart or config folder), and bringing a
// switched-on entry that another copy or version of the program wrote up to
// date.
// Not implemented: entries in the system-wide autostart folders
// ($XDG_CONFIG_DIRS/autostart); requiresApproval is never reported.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/LoginItems.h"

namespace nimbra::linux_backend {

class AutostartLoginItems final : public LoginItems {
 public:
  // `configFolder` is the user's config folder (see configHome()),
  // `identifier` names the entry file and its icon, `program` is the absolute
  // path of the executable to start, `version` is recorded in the entry.
  AutostartLoginItems(std::filesystem::path configFolder, std::string identifier,
                      std::filesystem::path program, std::string version);
  // The entry of the user in $XDG_CONFIG_HOME under the program's own
  // identifier and version.
  static std::unique_ptr<AutostartLoginItems> forCurrentUser(std::filesystem::path program);

  LoginItemStatus status() override;
  std::expected<void, std::string> registerItem() override;
  std::expected<void, std::string> unregisterItem() override;

  // Rewrites a switched-on entry (the user's choice to start at login) whose
  // Exec runs another path or whose recorded version is not this one, as an
  // update or a move of the program leaves it; true when it was rewritten.
  // Entries that are absent, switched off or unreadable stay as they are.
  std::expected<bool, std::string> refreshOutdatedEntry();

  const std::filesystem::path& entryPath() const { return entry_; }
  // The text registerItem() writes, or why the program's path cannot be
  // written into an entry.
  std::expected<std::string, std::string> entryText() const;

 private:
  struct Reading;
  Reading read() const;

  std::string identifier_;
  std::filesystem::path entry_;
  std::filesystem::path program_;
  std::string version_;
};

}  // namespace nimbra::linux_backend
