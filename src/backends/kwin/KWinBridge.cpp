/*
 * Keeps the program's two-way link with its KWin script over the session bus. open() runs a fixed
 * sequence: it learns KWin's bus owner, exports the object, takes the bus name, watches the owner,
 * loads the script and waits for its first report. The owner must be known before the script can
 * call, because every method checks the caller against it. The script pushes snapshots through
 * Report and pulls commands by long-polling NextCommand, with one held call in poll_ and waiting
 * commands in queue_.
 */
#include "backends/kwin/KWinBridge.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace nimbra::kwin {
namespace {

constexpr const char* kPath = "/KWinBridge";
constexpr const char* kKWin = "org.kde.KWin";
constexpr auto kKeepAlive = std::chrono::seconds(20);

std::string interfaceOf(const std::string& identifier) { return identifier + ".KWinBridge"; }

dbus::Target scripting(const char* member) { return {kKWin, "/Scripting", "org.kde.kwin.Scripting", member}; }

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains the marker is not
  // scanned again; for example, after @PATH@ becomes /KWinBridge, the next search starts just past
  // /KWinBridge.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::filesystem::path runtimeFolderFromEnvironment() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return runtime;
  return std::filesystem::temp_directory_path();
}

std::string fillScript(std::string text, const std::string& identifier, bool useConstrain) {
  replaceAll(text, "@SERVICE@", identifier);
  replaceAll(text, "@PATH@", kPath);
  replaceAll(text, "@INTERFACE@", interfaceOf(identifier));
  replaceAll(text, "@USE_CONSTRAIN@", useConstrain ? "true" : "false");
  return text;
}

std::expected<std::unique_ptr<KWinBridge>, std::string> KWinBridge::open(MainLoop& loop,
                                                                         const KWinBridgeOptions& options) {
  auto bus = dbus::Connection::openSession(loop);
  if (!bus) return std::unexpected(bus.error().describe());
  std::unique_ptr<KWinBridge> b(new KWinBridge(loop, std::move(*bus), options));
  // Who KWin is, before its script can call.
  auto owner = b->bus_->callAndWait({"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     "GetNameOwner"},
                                    std::chrono::seconds(2), std::string(kKWin));
  if (!owner) return std::unexpected("KWin is not on the session bus (" + owner.error().describe() + ")");
  // With no readable owner the string stays empty and fromKWin rejects every call.
  b->kwinOwner_ = owner->readOne<std::string>().value_or("");
  if (auto exported = b->exportInterface(); !exported) return std::unexpected(exported.error());
  if (auto named = b->bus_->requestName(options.identifier); !named) {
    return std::unexpected("cannot own " + options.identifier + " on the session bus: " + named.error().describe());
  }
  KWinBridge* raw = b.get();
  auto watch = b->bus_->watchNameOwner(kKWin, [raw](const std::string& owner) {
    // A change to a new non-empty owner only updates the check; only an empty owner, meaning KWin
    // left, counts as lost.
    if (owner == raw->kwinOwner_) return;
    raw->kwinOwner_ = owner;
    if (owner.empty()) raw->lost();
  });
  if (!watch) return std::unexpected(watch.error().describe());
  b->ownerWatch_ = std::move(*watch);
  b->bus_->onLost([raw] { raw->lost(); });
  if (auto loaded = b->loadScript(); !loaded) return std::unexpected(loaded.error());
  // report() sets latest_ on the first parsed snapshot, so once this returns true, latest() holds
  // a value.
  if (!b->bus_->waitUntil([raw] { return raw->latest_.has_value(); }, std::chrono::seconds(2))) {
    return std::unexpected("KWin ran the script but it did not report within two seconds");
  }
  return b;
}

KWinBridge::~KWinBridge() {
  keepAlive_.cancel();
  // A held poll is answered empty so the script is not left waiting on a call whose object is
  // going.
  if (poll_) (void)poll_->reply(std::string());
  unloadScript();
}

std::expected<void, std::string> KWinBridge::exportInterface() {
  std::vector<dbus::Method> methods;
  methods.push_back({"Report", "s", [this](dbus::MethodCall call) { report(std::move(call)); }});
  methods.push_back({"NextCommand", "", [this](dbus::MethodCall call) { nextCommand(std::move(call)); }});
  methods.push_back({"Shortcut", "", [this](dbus::MethodCall call) {
                       if (!fromKWin(call)) return;
                       (void)call.reply();
                       if (onShortcut_) onShortcut_();
                     }});
  auto object = dbus::exportObject(*bus_, kPath, interfaceOf(options_.identifier), std::move(methods));
  if (!object) return std::unexpected(object.error().describe());
  object_ = std::move(*object);
  return {};
}

std::expected<void, std::string> KWinBridge::loadScript() {
  std::ifstream in(options_.scriptTemplate);
  if (!in) return std::unexpected("cannot read the KWin script " + options_.scriptTemplate.string());
  std::stringstream text;
  text << in.rdbuf();
  const auto script = options_.runtimeFolder / (options_.identifier + "-kwin.js");
  {
    std::ofstream out(script, std::ios::trunc);
    out << fillScript(text.str(), options_.identifier, options_.useConstrain);
    if (!out) return std::unexpected("cannot write the KWin script to " + script.string());
  }
  const auto wait = std::chrono::seconds(2);
  // A copy left by an earlier run of the program would answer to a name
  // that is ours now.
  (void)bus_->callAndWait(scripting("unloadScript"), wait, options_.identifier);
  auto id = bus_->callAndWait(scripting("loadScript"), wait, script.string(), options_.identifier);
  if (!id) return std::unexpected("KWin refused the script: " + id.error().describe());
  // KWin's reply is the script id; a negative or unreadable one counts as not loaded.
  if (id->readOne<std::int32_t>().value_or(-1) < 0) return std::unexpected("KWin did not load the script");
  // Set before start, so the destructor still unloads a script that loaded but did not start.
  loaded_ = true;
  if (auto started = bus_->callAndWait(scripting("start"), wait); !started) {
    return std::unexpected("KWin did not start the script: " + started.error().describe());
  }
  return {};
}

void KWinBridge::unloadScript() {
  // With KWin or the bus gone there is no one to call, so nothing is sent; clearing loaded_ first
  // makes any later call do nothing.
  if (!loaded_ || !bus_->connected() || kwinOwner_.empty()) return;
  loaded_ = false;
  (void)bus_->callAndWait(scripting("unloadScript"), std::chrono::seconds(1), options_.identifier);
}

bool KWinBridge::fromKWin(dbus::MethodCall& call) {
  if (!kwinOwner_.empty() && call.sender() == kwinOwner_) return true;
  (void)call.fail("org.freedesktop.DBus.Error.AccessDenied", "only KWin may call this interface");
  return false;
}

void KWinBridge::report(dbus::MethodCall call) {
  if (!fromKWin(call)) return;
  auto text = call.read<std::string>();
  (void)call.reply();
  if (!text) return;
  auto snapshot = parseReport(std::get<0>(*text));
  if (!snapshot) return;
  latest_ = std::move(*snapshot);
  if (onReport_) onReport_(*latest_);
}

void KWinBridge::nextCommand(dbus::MethodCall call) {
  if (!fromKWin(call)) return;
  // A newer poll replaces an older one (a reloaded script): the old one is
  // answered empty.
  if (poll_) (void)poll_->reply(std::string());
  poll_.emplace(std::move(call));
  // answerPoll may reply and clear poll_ at once when a command is waiting; only a poll still held
  // afterwards gets the 20 s keep-alive.
  answerPoll();
  if (poll_) {
    keepAlive_ = loop_.schedule(kKeepAlive, [this] {
      if (poll_) (void)poll_->reply(std::string());
      poll_.reset();
    });
  }
}

void KWinBridge::send(std::string command) {
  queue_.push_back(std::move(command));
  answerPoll();
}

void KWinBridge::answerPoll() {
  if (!poll_ || queue_.empty()) return;
  (void)poll_->reply(queue_.front());
  queue_.pop_front();
  // One command per poll: the rest stay queued until the script's next NextCommand.
  poll_.reset();
  keepAlive_.cancel();
}

void KWinBridge::lost() {
  // Both the owner watch and the bus's onLost lead here, so onLost_ runs at most once.
  if (lostOnce_) return;
  lostOnce_ = true;
  loaded_ = false;
  if (onLost_) onLost_();
}

}  // namespace nimbra::kwin
