// Writes settings through JsonSettingsStore as fast as it can, for the test
// that kills it at random moments (JsonSettingsCrashTest). It continues from
// the counter the file holds, prints "loaded" once the file is read, and
// "flushed <n>" after each flush that completed. A failed flush ends it with
// status 3, so that it never counts as completed.
//
// Usage: settings_crash_writer <config folder> <domain>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "backends/linux/CrashWriterSettings.h"
#include "backends/linux/JsonSettingsDomains.h"
#include "backends/linux/PollMainLoop.h"

using namespace nimbra;
using namespace nimbra::linux_backend;

namespace {

void say(const std::string& line) {
  const std::string text = line + "\n";
  if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    ::_exit(4);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: settings_crash_writer <config folder> <domain>\n");
    return 2;
  }
  PollMainLoop loop;
  JsonSettingsOptions options;
  options.report = [](const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    ::_exit(3);
  };
  JsonSettingsDomains domains(loop, std::filesystem::path(argv[1]), options);
  auto store = domains.openStore(argv[2]);
  say("loaded");
  long n = static_cast<long>(store->numberValue("counter").value_or(0));
  if (!store->contains(testing_support::kCrashWriterOriginKey)) {
    store->set(testing_support::kCrashWriterOriginKey, SettingValue(std::string("first run")));
  }
  for (;;) {
    ++n;
    for (const auto& [key, value] : testing_support::crashWriterSettings(n)) store->set(key, value);
    store->flush();
    say("flushed " + std::to_string(n));
  }
}
