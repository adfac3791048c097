// The .desktop reader over any text, and the Exec line the autostart entry
// writes: whatever program path it agrees to write, reading the entry back
// gives exactly that path as the one argument.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "backends/linux/DesktopEntry.h"

using namespace nimbra::linux_backend;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string program = in.ConsumeRandomLengthString(256);
  const std::string entry = in.ConsumeRemainingBytesAsString();

  if (const auto group = readDesktopEntryGroup(entry)) {
    for (const auto& [key, value] : *group) (void)splitExecLine(value);
  }

  const auto line = execLineFor(program);
  if (!line) return 0;
  const auto args = splitExecLine(*line);
  FUZZ_CHECK(args && args->size() == 1 && args->front() == program);
  const auto written = readDesktopEntryGroup("[Desktop Entry]\nExec=" + *line + "\n");
  FUZZ_CHECK(written && written->contains("Exec") && written->at("Exec") == *line);
  return 0;
}
