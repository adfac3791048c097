#pragma once

// The file format of a settings domain: one JSON object, key to value.
//
// Numbers are held as long double while a file is in memory, so that values
// beyond the range of a double (1e400) load as infinity instead of making the
// whole file unreadable; numbers beyond even that range (1e5000) make the file
// unreadable. Numbers go back to disk at double precision.
//
// JSON has no infinities or NaN. Infinities are written as 1e999 and -1e999,
// plain JSON numbers that every reader parses as infinity (or rejects as too
// large, which loses nothing). NaN is written as the object {"$number": "NaN"},
// which this program reads back as NaN and any other reader sees as an object.

#include <cstdint>
#include <expected>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/SettingsStore.h"

namespace nimbra::linux_backend {

using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t,
                                  std::uint64_t, long double>;

// Deeper nesting than this makes a file unreadable; it keeps reading and
// writing free of unbounded recursion.
inline constexpr int kMaxSettingsDepth = 256;

// How far a parse got: a text nested too deeply must be refused at the limit,
// not after building all of it (a 16 MiB file of "[" would take seconds and
// gigabytes).
struct ParseProgress {
  std::size_t containersOpened = 0;
};

// The top-level object of `text`, or why it is not one, as the end of a
// sentence for the user ("it is not valid UTF-8"): the text is empty, not
// JSON, not an object, not UTF-8 or nested too deeply. `progress`, when
// given, counts what the parse built.
std::expected<Json, std::string> parseSettings(const std::string& text,
                                               ParseProgress* progress = nullptr);

// The object as indented JSON text, ending with a newline.
std::string serializeSettings(const Json& settings);

// The value as one of the four kinds; none for any other JSON kind.
std::optional<SettingValue> toSettingValue(const Json& json);
Json toJson(const SettingValue& value);

}  // namespace nimbra::linux_backend
