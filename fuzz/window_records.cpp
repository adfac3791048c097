// Window-list records with any mix of missing, numeric and text fields (any
// double: NaN, infinities, huge values) through every reading of the list.
// The readings keep the list's order and never invent a window.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "FuzzCheck.h"
#include "tracking/RawFields.h"
#include "tracking/WindowRecords.h"

using namespace nimbra;

namespace {

RawValue rawValue(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return std::monostate{};
    case 1:
      return in.ConsumeFloatingPoint<double>();
    case 2:
      // Small whole numbers, where window numbers and layers really live.
      return static_cast<double>(in.ConsumeIntegralInRange<int>(-3, 3));
    default:
      return in.ConsumeRandomLengthString(64);
  }
}

RawWindowRecord record(FuzzedDataProvider& in) {
  RawWindowRecord r;
  r.number = rawValue(in);
  r.ownerPID = rawValue(in);
  r.layer = rawValue(in);
  r.alpha = rawValue(in);
  r.name = rawValue(in);
  if (in.ConsumeBool()) r.bounds = RawBounds{rawValue(in), rawValue(in)};
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto ownPID = in.ConsumeIntegralInRange<ProcessID>(-1, 3);
  const auto policy = static_cast<ActivationPolicy>(in.ConsumeIntegralInRange(0, 2));
  const auto appName = in.ConsumeRandomLengthString(16);
  WindowList list;
  while (in.remaining_bytes() > 0 && list.size() < 64) list.push_back(record(in));

  const auto numbers = WindowRecords::windowNumbers(list);
  const auto info = WindowRecords::windowInfo(list);
  const auto candidates = WindowRecords::candidates(list);
  WindowRecords::AppLookup lookup = [&](ProcessID pid) -> std::optional<RunningApp> {
    if (pid % 3 == 0) return std::nullopt;
    return RunningApp{pid, std::nullopt, appName, policy, pid % 5 == 0, std::nullopt};
  };
  const auto choices = WindowRecords::focusChoices(list, ownPID, lookup);

  FUZZ_CHECK(numbers.size() <= list.size());
  FUZZ_CHECK(info.size() <= numbers.size());
  FUZZ_CHECK(candidates.size() <= info.size());
  FUZZ_CHECK(choices.size() <= candidates.size());
  for (const auto& choice : choices) {
    FUZZ_CHECK(choice.pid != ownPID && choice.pid > 0 && choice.id > 0);
    FUZZ_CHECK(choice.width >= WindowRecords::kMinChoiceWidth);
    FUZZ_CHECK(choice.height >= WindowRecords::kMinChoiceHeight);
    FUZZ_CHECK(!choice.appName.empty() && !choice.displayName().empty());
  }
  for (const auto& r : list) {
    if (auto n = RawFields::integer<std::int32_t>(r.number)) {
      FUZZ_CHECK(static_cast<double>(*n) == std::trunc(*RawFields::number(r.number)));
    }
  }
  return 0;
}
