#include "platform/linux/AutostartLoginItems.h"

#include <unistd.h>

#include <cerrno>

#include "platform/linux/DesktopEntry.h"
#include "platform/linux/FileSystem.h"

namespace nimbra::linux_backend {

namespace fs = std::filesystem;

namespace {

// Far above any real entry; a larger file is not one of ours.
constexpr std::size_t kMaxEntrySize = 64 * 1024;

}  // namespace

AutostartLoginItems::AutostartLoginItems(fs::path configFolder, std::string identifier,
                                         fs::path program)
    : entry_(std::move(configFolder) / "autostart" / (identifier + ".desktop")),
      program_(std::move(program)) {}

std::expected<std::string, std::string> AutostartLoginItems::entryText() const {
  if (!program_.is_absolute()) {
    return std::unexpected("The program's path is not absolute: " + program_.string());
  }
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
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

LoginItemStatus AutostartLoginItems::status() {
  FileRead read = readRegularFile(entry_, kMaxEntrySize);
  switch (read.outcome) {
    case FileRead::Outcome::absent:
      return LoginItemStatus::notRegistered;
    case FileRead::Outcome::failed:
    case FileRead::Outcome::notRegular:
      return LoginItemStatus::notFound;
    case FileRead::Outcome::tooLarge:
      return LoginItemStatus::notRegistered;
    case FileRead::Outcome::read:
      break;
  }
  auto keys = readDesktopEntryGroup(read.contents);
  if (!keys) return LoginItemStatus::notRegistered;
  auto valueOf = [&](const char* key) -> std::string {
    auto it = keys->find(key);
    return it == keys->end() ? std::string() : it->second;
  };
  if (valueOf("Type") != "Application" || valueOf("Hidden") == "true" ||
      valueOf("X-GNOME-Autostart-enabled") == "false") {
    return LoginItemStatus::notRegistered;
  }
  // An entry left behind by a copy of the program at another path would not
  // start this one.
  auto arguments = splitExecLine(valueOf("Exec"));
  if (!arguments || arguments->empty() || arguments->front() != program_.native()) {
    return LoginItemStatus::notRegistered;
  }
  return LoginItemStatus::enabled;
}

std::expected<void, std::string> AutostartLoginItems::registerItem() {
  auto text = entryText();
  if (!text) return std::unexpected(text.error());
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
