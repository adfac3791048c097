/*
 * Checks that parseSettings accepts nesting up to kMaxSettingsDepth and refuses anything deeper,
 * and uses ParseProgress to show that it stops opening containers once the limit is passed. A run
 * of 200000 brackets that never close therefore opens no more than the limit plus one. Brackets
 * inside a string value must not count as nesting at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/linux/SettingsJson.h"

namespace nimbra::linux_backend {
namespace {

// {"a": [[...]]} with `arrays` arrays inside the top-level object.
std::string nestedArrays(int arrays) {
  return "{\"a\": " + std::string(static_cast<std::size_t>(arrays), '[') +
         std::string(static_cast<std::size_t>(arrays), ']') + "}";
}

// Nests `objects` objects, the outermost one included, around the value 1; for 2 it gives {"a":
// {"a": 1}}.
std::string nestedObjects(int objects) {
  std::string text;
  for (int i = 0; i < objects; ++i) text += "{\"a\": ";
  text += "1";
  return text + std::string(static_cast<std::size_t>(objects), '}');
}

TEST(ParseSettings, NestingPastTheLimitIsRefusedWhereItStarts) {
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"at the limit", nestedArrays(kMaxSettingsDepth), true},
      {"one past the limit", nestedArrays(kMaxSettingsDepth + 1), false},
      {"objects past the limit", nestedObjects(kMaxSettingsDepth + 2), false},
      {"a long run of [ that never closes", std::string(200000, '['), false},
      {"brackets inside text are not nesting", "{\"a\": \"" + std::string(5000, '[') + "\"}", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ParseProgress progress;
    EXPECT_EQ(parseSettings(c.text, &progress).has_value(), c.accepted);
    // The top-level object plus one container per level up to the limit.
    EXPECT_LE(progress.containersOpened, static_cast<std::size_t>(kMaxSettingsDepth) + 1);
  }
}

}  // namespace
}  // namespace nimbra::linux_backend
