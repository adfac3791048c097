#pragma once

// The login item as an XDG autostart entry:
// <config folder>/autostart/<identifier>.desktop.
//
// Implements: status (enabled when the entry exists, is an application entry
// that runs this program, and is neither Hidden=true nor switched off with
// X-GNOME-Autostart-enabled=false; notRegistered when absent or not ours;
// notFound when the file cannot be read or is not a file), register (atomic replace, mode
// 0644), unregister (removing an absent entry succeeds, also when a
// file stands in place of the autostart or config folder).
// Not implemented: entries in the system-wide autostart folders
// ($XDG_CONFIG_DIRS/autostart); requiresApproval is never reported.

#include <expected>
#include <filesystem>
#include <string>

#include "platform/LoginItems.h"

namespace nimbra::linux_backend {

class AutostartLoginItems final : public LoginItems {
 public:
  // `configFolder` is the user's config folder (see configHome()),
  // `identifier` names the entry file, `program` is the absolute path of the
  // executable to start.
  AutostartLoginItems(std::filesystem::path configFolder, std::string identifier,
                      std::filesystem::path program);

  LoginItemStatus status() override;
  std::expected<void, std::string> registerItem() override;
  std::expected<void, std::string> unregisterItem() override;

  const std::filesystem::path& entryPath() const { return entry_; }
  // The text registerItem() writes, or why the program's path cannot be
  // written into an entry.
  std::expected<std::string, std::string> entryText() const;

 private:
  std::filesystem::path entry_;
  std::filesystem::path program_;
};

}  // namespace nimbra::linux_backend
