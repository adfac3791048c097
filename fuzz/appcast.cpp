// The update feed's reader over any document: a feed it accepts holds only
// items the updater may act on (a version that reads back as itself, https
// addresses, a size within bounds, a 64-byte signature), a refusal says why,
// and the newest update is newer than the running version.

#include "backends/linux/update/Appcast.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "updates/Base64.h"

using namespace nimbra::linux_update;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view document(reinterpret_cast<const char*>(data), size);
  const auto feed = parseAppcast(document);
  if (!feed) {
    FUZZ_CHECK(!feed.error().message.empty());
    return 0;
  }
  for (const auto& item : feed->items) {
    FUZZ_CHECK(Version::parse(item.version.text()) == item.version);
    FUZZ_CHECK(isHttpsAddress(item.packageAddress));
    FUZZ_CHECK(!item.notesLink || isHttpsAddress(*item.notesLink));
    FUZZ_CHECK(item.packageLength > 0 && item.packageLength <= kMaxPackageBytes);
    const auto signature = nimbra::decodeBase64Strict(item.signature);
    FUZZ_CHECK(signature && signature->size() == 64);
  }
  const auto running = Version::parse("0.5.10");
  FUZZ_CHECK(running.has_value());
  if (const auto newest = newestUpdate(*feed, *running)) {
    FUZZ_CHECK(newest->version > *running);
    for (const auto& item : feed->items) FUZZ_CHECK(!(item.version > newest->version));
  }
  return 0;
}
