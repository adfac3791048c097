/*
 * Tests AppChoice value semantics: id() is the bundle identifier alone, while equality and
 * std::hash use both the identifier and the name. As a result, a renamed app counts as a different
 * element in an unordered_set.
 */
#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>

#include "model/AppChoice.h"

namespace nimbra {
namespace {

TEST(AppChoice, IsIdentifiedByBundleButEqualOnlyWhenBothFieldsAre) {
  const AppChoice editor{"org.example.editor", "Editor"};
  const AppChoice renamed{"org.example.editor", "Editor Pro"};
  EXPECT_EQ(editor.id(), "org.example.editor");
  EXPECT_EQ(editor.id(), renamed.id());
  EXPECT_NE(editor, renamed);
  EXPECT_EQ(editor, (AppChoice{"org.example.editor", "Editor"}));
  EXPECT_NE(editor, (AppChoice{"org.example.other", "Editor"}));
}

TEST(AppChoice, HashCombinesBothFieldsInOrder) {
  const std::hash<AppChoice> hash;
  EXPECT_EQ(hash({"a.b", "Name"}), hash({"a.b", "Name"}));
  EXPECT_NE(hash({"a.b", "Name"}), hash({"a.b", "Other"}));
  // Swapping the fields must not collide: the order of combination matters.
  EXPECT_NE(hash({"x", "y"}), hash({"y", "x"}));

  // Three entries with one exact duplicate leave two elements.
  std::unordered_set<AppChoice> choices{{"a.b", "Name"}, {"a.b", "Other"}, {"a.b", "Name"}};
  EXPECT_EQ(choices.size(), 2u);
}

}  // namespace
}  // namespace nimbra
