#include "backends/linux/JsonSettingsStore.h"

#include <time.h>

namespace nimbra::linux_backend {

namespace fs = std::filesystem;

namespace {

// The wall-clock time (UTC) tells the user when the file was set aside.
std::string corruptSuffix() {
  time_t now = ::time(nullptr);
  struct tm utc {};
  char stamp[32] = "unknown-time";
  if (::gmtime_r(&now, &utc) != nullptr) ::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  return std::string(".corrupt-") + stamp;
}

}  // namespace

std::shared_ptr<JsonSettingsStore> JsonSettingsStore::load(MainLoop& loop, std::string domain,
                                                           std::optional<fs::path> file,
                                                           JsonSettingsOptions options) {
  auto store = std::make_shared<JsonSettingsStore>(ConstructionKey(), loop, std::move(domain),
                                                   std::move(file), std::move(options));
  store->loadFile();
  return store;
}

JsonSettingsStore::JsonSettingsStore(ConstructionKey, MainLoop& loop, std::string domain,
                                     std::optional<fs::path> file, JsonSettingsOptions options)
    : loop_(loop),
      domain_(std::move(domain)),
      file_(std::move(file)),
      options_(std::move(options)) {
  if (!options_.report) options_.report = [](const std::string&) {};
}

JsonSettingsStore::~JsonSettingsStore() { flush(); }

void JsonSettingsStore::loadFile() {
  if (!file_) return;
  removeLeftovers();
  // A link could lead anywhere, another user's file included: it is neither
  // read nor written through, and saving over it would drop it.
  FileRead read = readRegularFile(*file_, kMaxSettingsFileSize, LinkPolicy::refuse);
  switch (read.outcome) {
    case FileRead::Outcome::absent:
      writable_ = true;
      return;
    case FileRead::Outcome::tooLarge:
      setAsideCorrupt("it is larger than 16 MiB");
      return;
    case FileRead::Outcome::notRegular:
    case FileRead::Outcome::failed:
      options_.report("[NIMBRA] Could not read the settings of " + domain_ + " (" + read.error +
                      "); using defaults and leaving the file untouched.");
      return;
    case FileRead::Outcome::read:
      break;
  }
  if (auto parsed = parseSettings(read.contents)) {
    values_ = std::move(*parsed);
    writable_ = true;
  } else {
    setAsideCorrupt(parsed.error());
  }
}

// A save killed halfway leaves its temporary file next to the file it was
// replacing; one from before this process started is no save under way.
void JsonSettingsStore::removeLeftovers() const { removeStaleTemporaries(*file_, processStart()); }

void JsonSettingsStore::setAsideCorrupt(const std::string& why) {
  auto moved = moveAside(*file_, corruptSuffix());
  if (moved) {
    writable_ = true;
    options_.report("[NIMBRA] The settings file " + file_->string() + " could not be used (" + why +
                    "); moved it to " + moved->string() + " and started from defaults.");
  } else {
    // Writing now would destroy the only copy of the user's settings.
    options_.report("[NIMBRA] The settings file " + file_->string() + " could not be used (" + why +
                    ") nor moved aside (" + moved.error() +
                    "); using defaults and leaving the file untouched.");
  }
}

std::optional<fs::path> JsonSettingsStore::savedFile() const {
  if (!writable_) return std::nullopt;
  return file_;
}

bool JsonSettingsStore::contains(const std::string& key) const { return values_.contains(key); }

std::optional<SettingValue> JsonSettingsStore::value(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return toSettingValue(*it);
}

void JsonSettingsStore::set(const std::string& key, SettingValue value) {
  Json json = toJson(value);
  auto it = values_.find(key);
  if (it != values_.end() && *it == json) return;
  values_[key] = std::move(json);
  dirty_ = true;
  scheduleFlush();
}

void JsonSettingsStore::scheduleFlush() {
  if (!writable_ || pendingFlush_.active()) return;
  std::weak_ptr<JsonSettingsStore> weak = weak_from_this();
  pendingFlush_ = loop_.schedule(options_.flushDelay, [weak] {
    if (auto self = weak.lock()) self->flush();
  });
}

void JsonSettingsStore::flush() {
  pendingFlush_.cancel();
  if (!dirty_ || !writable_) return;
  ++fileWrites_;
  auto written = writeFileAtomically(*file_, serializeSettings(values_), 0600);
  // Changes whose save failed stay pending, so that the next flush (the one
  // at exit, say) saves them once the folder works again.
  dirty_ = !written;
  if (written) {
    saveFailing_ = false;
    return;
  }
  if (saveFailing_) return;  // said already
  saveFailing_ = true;
  options_.report("[NIMBRA] Could not save the settings of " + domain_ + ": " +
                  written.error().text);
}

}  // namespace nimbra::linux_backend
