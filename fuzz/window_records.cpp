// Window-list records with any mix of missing, numeric and text fields (NaN,
// infinities, huge values, fractions) through every reading of the list. The
// readings keep to the list and never offer a window that may not be pinned.
//
// Input, one record a line: "n=12 pid=4301 layer=0 alpha=1 w=800 h=600
// name=\"Terminal\"". A value that reads as a number (strtod's forms: nan,
// inf, 0x1p-3, 1e400 as infinity) is one, anything else is text; a missing key
// is an absent field, and "w"/"h" give the record its bounds. The first line
// is the look-up: "own=<the program's pid> policy=<0..2> app=<name>".
// Every title, as it is printed on a terminal or shown in a label, holds no
// control character and is valid UTF-8.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "FuzzCheck.h"
#include "model/UnicodeText.h"
#include "tracking/RawFields.h"
#include "tracking/WindowRecords.h"

using namespace nimbra;

namespace {

RawValue rawValue(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    return text.substr(1, text.size() - 2);
  }
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (!text.empty() && end == text.c_str() + text.size()) return number;
  return text;
}

std::map<std::string, RawValue> fields(const std::string& line) {
  std::map<std::string, RawValue> out;
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    const auto equals = word.find('=');
    if (equals == std::string::npos) continue;
    out[word.substr(0, equals)] = rawValue(word.substr(equals + 1));
  }
  return out;
}

RawWindowRecord record(std::map<std::string, RawValue> f) {
  RawWindowRecord r{f["n"], f["pid"], f["layer"], f["alpha"], f["name"], std::nullopt};
  if (f.contains("w") || f.contains("h")) r.bounds = RawBounds{f["w"], f["h"]};
  return r;
}

struct Lookup {
  ProcessID own = 0;
  ActivationPolicy policy = ActivationPolicy::regular;
  std::optional<std::string> name;
};

Lookup lookup(std::map<std::string, RawValue> f) {
  Lookup out;
  out.own = RawFields::integer<ProcessID>(f["own"]).value_or(0);
  const auto policy = RawFields::integer<int>(f["policy"]).value_or(0);
  if (policy >= 0 && policy <= 2) out.policy = static_cast<ActivationPolicy>(policy);
  out.name = RawFields::text(f["app"]);
  return out;
}

// No byte a terminal acts on, and nothing more to escape.
void checkPrintable(const std::string& text) {
  const std::string printed = printableText(text);
  FUZZ_CHECK(isValidUtf8(printed));
  for (const char c : printed) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  FUZZ_CHECK(printableText(printed) == printed);
  const std::string shown = displayableText(text);
  FUZZ_CHECK(isValidUtf8(shown));
  for (const char c : shown) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  const auto whole = withoutCutCharacter(text);
  FUZZ_CHECK(text.starts_with(whole) && text.size() - whole.size() <= 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  std::getline(lines, line);
  const Lookup apps = lookup(fields(line));
  WindowList list;
  while (std::getline(lines, line)) list.push_back(record(fields(line)));

  const auto numbers = WindowRecords::windowNumbers(list);
  const auto info = WindowRecords::windowInfo(list);
  const auto candidates = WindowRecords::candidates(list);
  // Every third process has quit, every fifth is on its way out.
  WindowRecords::AppLookup application = [&](ProcessID pid) -> std::optional<RunningApp> {
    if (pid % 3 == 0) return std::nullopt;
    return RunningApp{pid, std::nullopt, apps.name, apps.policy, pid % 5 == 0, std::nullopt};
  };
  const auto choices = WindowRecords::focusChoices(list, apps.own, application);

  FUZZ_CHECK(numbers.size() <= list.size());
  FUZZ_CHECK(info.size() <= numbers.size());
  FUZZ_CHECK(candidates.size() <= info.size());
  FUZZ_CHECK(choices.size() <= candidates.size());
  for (const auto& choice : choices) {
    FUZZ_CHECK(choice.pid != apps.own && choice.pid > 0 && choice.id > 0);
    FUZZ_CHECK(choice.pid % 3 != 0 && choice.pid % 5 != 0);
    FUZZ_CHECK(choice.width >= WindowRecords::kMinChoiceWidth);
    FUZZ_CHECK(choice.height >= WindowRecords::kMinChoiceHeight);
    FUZZ_CHECK(!choice.appName.empty() && !choice.displayName().empty());
    checkPrintable(choice.displayName());
  }
  for (const auto& r : list) {
    if (const auto name = RawFields::text(r.name)) checkPrintable(*name);
  }
  for (const auto& r : list) {
    if (const auto n = RawFields::integer<std::int32_t>(r.number)) {
      FUZZ_CHECK(static_cast<double>(*n) == std::trunc(*RawFields::number(r.number)));
    }
  }
  return 0;
}
