// The update configuration check over any build entries: the address parser
// never reads past its text, what it returns is part of the text, and a
// configuration that passes has exactly the expected address and a 32-byte
// key.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "updates/Base64.h"
#include "updates/UpdateConfiguration.h"

using namespace nimbra;

namespace {

std::optional<std::string> entry(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return std::nullopt;
  return in.ConsumeRandomLengthString(128);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string address = in.ConsumeRandomLengthString(512);
  if (const auto parts = parseAddress(address)) {
    FUZZ_CHECK(address.starts_with(parts->scheme + ":"));
    FUZZ_CHECK(!parts->host ||
               (!parts->host->empty() && address.find(*parts->host) != std::string::npos));
  }

  const UpdateExpectations expected{"live", "com.example.focus", "updates.example",
                                    defaultFeedAddress("updates.example")};
  BuildInfo info;
  info.updateChannel = in.ConsumeBool() ? std::optional<std::string>("live") : entry(in);
  info.bundleIdentifier =
      in.ConsumeBool() ? std::optional<std::string>("com.example.focus") : entry(in);
  info.feedAddress = in.ConsumeBool() ? std::optional<std::string>(address) : entry(in);
  info.feedPublicKey = entry(in);
  if (checkUpdateConfiguration(info, expected) == UpdateConfigurationResult::valid) {
    FUZZ_CHECK(info.feedAddress == expected.feedAddress);
    const auto key = decodeBase64Strict(*info.feedPublicKey);
    FUZZ_CHECK(key && key->size() == 32);
  }
  return 0;
}
