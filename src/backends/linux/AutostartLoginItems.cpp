/*
 * Keeps a desktop entry in the config folder's autostart directory that starts the program at
 * login. entryText builds the entry's text, registerItem writes it atomically, and unregisterItem
 * deletes it. read parses an existing file into a Reading. status and refreshOutdatedEntry
 * interpret that Reading in different ways: one reports the state, the other decides whether to
 * rewrite the entry.
 */
#include "backends/linux/AutostartLoginItems.h"

#include <unistd.h>

#include <cerrno>

#include "BuildSettings.h"
#include "backends/linux/DesktopEntry.h"
#include "backends/linux/FileSystem.h"

namespace nimbra::linux_backend {

namespace fs = std::filesystem;

namespace {

// Far above any real entry; a larger file is not one of ours.
constexpr std::size_t kMaxEntrySize = 64 * 1024;

// Written into every entry so refreshOutdatedEntry can tell an entry written by another version.
constexpr const char* kVersionKey = "X-Brisval-Nimbra-Version";

}  // namespace

// What the entry file says about starting at login.
struct AutostartLoginItems::Reading {
  enum class Kind { absent, unreadable, off, on } kind = Kind::absent;
  bool runsThisProgram = false;
  bool thisVersion = false;
};

// entry_ is built from identifier_, so identifier_ must stay declared before entry_ in the class.
AutostartLoginItems::AutostartLoginItems(fs::path configFolder, std::string identifier,
                                         fs::path program, std::string version)
    : identifier_(std::move(identifier)),
      entry_(std::move(configFolder) / "autostart" / (identifier_ + ".desktop")),
      program_(std::move(program)),
      version_(std::move(version)) {}

std::unique_ptr<AutostartLoginItems> AutostartLoginItems::forCurrentUser(fs::path program) {
  // With no config home, the path is empty and the entry falls back to the relative
  // "autostart/<identifier>.desktop".
  return std::make_unique<AutostartLoginItems>(configHome().value_or(fs::path{}), build::identifier,
                                               std::move(program), build::version);
}

std::expected<std::string, std::string> AutostartLoginItems::entryText() const {
  // A relative path in Exec would be resolved against whatever folder the session starts it from.
  if (!program_.is_absolute()) {
    return std::unexpected("The program's path is not absolute: " + program_.string());
  }
  // execLineFor refuses paths it cannot quote into an Exec line; that becomes the error here.
  auto exec = execLineFor(program_.native());
  if (!exec) {
    return std::unexpected("The program's path cannot be written into an autostart entry: " +
                           program_.string());
  }
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=BRISVAL NIMBRA\n"
         "Exec=" +
         *exec +
         "\n"
         "Icon=" +
         identifier_ +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n" +
         kVersionKey + "=" + version_ + "\n";
}

AutostartLoginItems::Reading AutostartLoginItems::read() const {
  FileRead file = readRegularFile(entry_, kMaxEntrySize);
  switch (file.outcome) {
    case FileRead::Outcome::absent:
      return {};
    case FileRead::Outcome::failed:
    case FileRead::Outcome::notRegular:
      return {.kind = Reading::Kind::unreadable};
    case FileRead::Outcome::tooLarge:
      // An oversized file is present but not read as on, so status reports notRegistered and
      // refreshOutdatedEntry leaves it alone.
      return {.kind = Reading::Kind::off};
    case FileRead::Outcome::read:
      break;
  }
  auto keys = readDesktopEntryGroup(file.contents);
  // A file without a parsable entry group is treated the same as one that is switched off.
  if (!keys) return {.kind = Reading::Kind::off};
  auto valueOf = [&](const char* key) -> std::string {
    auto it = keys->find(key);
    return it == keys->end() ? std::string() : it->second;
  };
  // An entry with Hidden=true or X-GNOME-Autostart-enabled=false counts as off even if its Exec
  // runs this program.
  if (valueOf("Type") != "Application" || valueOf("Hidden") == "true" ||
      valueOf("X-GNOME-Autostart-enabled") == "false") {
    return {.kind = Reading::Kind::off};
  }
  auto arguments = splitExecLine(valueOf("Exec"));
  return {.kind = Reading::Kind::on,
          .runsThisProgram =
              arguments && !arguments->empty() && arguments->front() == program_.native(),
          .thisVersion = valueOf(kVersionKey) == version_};
}

LoginItemStatus AutostartLoginItems::status() {
  switch (const Reading entry = read(); entry.kind) {
    case Reading::Kind::unreadable:
      // A failed read or a non-regular file reports notFound, which is distinct from notRegistered
      // for an absent or switched-off entry.
      return LoginItemStatus::notFound;
    case Reading::Kind::on:
      // An entry left behind by a copy of the program at another path would
      // not start this one.
      return entry.runsThisProgram ? LoginItemStatus::enabled : LoginItemStatus::notRegistered;
    case Reading::Kind::absent:
    case Reading::Kind::off:
      break;
  }
  return LoginItemStatus::notRegistered;
}

std::expected<bool, std::string> AutostartLoginItems::refreshOutdatedEntry() {
  const Reading entry = read();
  // Only an entry that is on but runs another path or carries another version is rewritten, with
  // this program's path and version; absent or switched-off entries are never turned on here.
  if (entry.kind != Reading::Kind::on || (entry.runsThisProgram && entry.thisVersion)) {
    return false;
  }
  if (auto written = registerItem(); !written) return std::unexpected(written.error());
  return true;
}

std::expected<void, std::string> AutostartLoginItems::registerItem() {
  auto text = entryText();
  if (!text) return std::unexpected(text.error());
  // The mode 0644 leaves the entry readable to the session that starts it.
  if (auto written = writeFileAtomically(entry_, *text, 0644); !written) {
    return std::unexpected(written.error().text);
  }
  return {};
}

std::expected<void, std::string> AutostartLoginItems::unregisterItem() {
  // ENOTDIR: a file stands where a folder on the way should be, so there is
  // no entry to remove, just as status() reports.
  if (::unlink(entry_.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR) return {};
  return std::unexpected(describeError(errno, entry_));
}

}  // namespace nimbra::linux_backend
