/*
 * Tests the in-memory settings store. put seeds a value without counting it, while set counts
 * every write, even one that leaves the value unchanged. A foreign entry exists but reads as no
 * value until set replaces it. Domains opened by the same name share one store. A refused domain
 * opens as null, yet its store can still be reached, and flushAll is counted once and reaches each
 * store.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backends/memory/MemorySettingsStore.h"

namespace nimbra {
namespace {

using testing::ElementsAre;

TEST(MemorySettingsStore, CountsOnlyTheProgramsWrites) {
  MemorySettingsStore store;
  store.put("arranged", 0.5);
  store.set("dimOpacity", 0.3);
  store.set("isEnabled", true);
  store.set("dimOpacity", 0.3);  // unchanged, still a write

  EXPECT_EQ(store.writes("dimOpacity"), 2);
  EXPECT_EQ(store.writes("isEnabled"), 1);
  EXPECT_EQ(store.writes("arranged"), 0);
  // The total is 3: two writes of dimOpacity and one of isEnabled. writeOrder lists dimOpacity
  // only once, at its first write, and leaves out the put.
  EXPECT_EQ(store.totalWrites(), 3);
  EXPECT_THAT(store.writeOrder(), ElementsAre("dimOpacity", "isEnabled"));
  EXPECT_EQ(store.numberValue("arranged"), 0.5);

  store.resetCounts();
  EXPECT_EQ(store.totalWrites(), 0);
  EXPECT_EQ(store.numberValue("dimOpacity"), 0.3) << "resetting counts keeps the values";
}

TEST(MemorySettingsStore, AForeignValueIsPresentButUnreadableUntilReplaced) {
  MemorySettingsStore store;
  store.setForeign("tintHex");
  EXPECT_TRUE(store.contains("tintHex"));
  EXPECT_EQ(store.value("tintHex"), std::nullopt);
  EXPECT_EQ(store.writes("tintHex"), 0);

  store.set("tintHex", std::string("#FFFFFF"));
  EXPECT_EQ(store.textValue("tintHex"), "#FFFFFF");
  // A text value is not converted, so reading it as a number gives nothing.
  EXPECT_EQ(store.numberValue("tintHex"), std::nullopt);

  store.erase("tintHex");
  EXPECT_FALSE(store.contains("tintHex"));
}

TEST(MemorySettingsDomains, SameNameSameStoreAndRefusedDomainsOpenAsNull) {
  MemorySettingsDomains domains;
  auto own = domains.open("com.brisval.nimbra");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(domains.open("com.brisval.nimbra"), own);
  EXPECT_EQ(domains.store("com.brisval.nimbra"), own);

  domains.refuse("com.brisval.sovra");
  EXPECT_EQ(domains.open("com.brisval.sovra"), nullptr);
  EXPECT_NE(domains.store("com.brisval.sovra"), nullptr);

  domains.flushAll();
  EXPECT_EQ(domains.flushAllCount(), 1);
  EXPECT_EQ(domains.store("com.brisval.nimbra")->flushes(), 1);
}

}  // namespace
}  // namespace nimbra
