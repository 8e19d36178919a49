#include "log/compact_text.h"

#include <gtest/gtest.h>

#include <utility>

namespace tavelin {
namespace {

TEST(CompactText, KeepsEveryTextExactly) {
  const std::string texts[] = {"",
                               "A",
                               "   Operation #12:   Update",
                               std::string("a\0b", 3),
                               "Kunden Übersicht 顧客",
                               std::string(5000, 'x')};
  for (const std::string& text : texts) {
    CompactText compact(text);
    EXPECT_EQ(compact.view(), text);
    EXPECT_EQ(compact.str(), text);
    EXPECT_EQ(compact.size(), text.size());
    EXPECT_EQ(compact.empty(), text.empty());
  }
}

TEST(CompactText, CopiesAreIndependentAndMovesLeaveTheSourceEmpty) {
  CompactText original("first");
  CompactText copy = original;
  original = "changed";
  EXPECT_EQ(copy, "first");
  EXPECT_EQ(original, "changed");

  CompactText moved = std::move(original);
  EXPECT_EQ(moved, "changed");
  EXPECT_TRUE(original.empty());  // NOLINT: a moved-from text is empty and usable
  original = copy;
  EXPECT_EQ(original, copy);

  copy = std::string();
  EXPECT_TRUE(copy.empty());
  original.clear();
  EXPECT_EQ(original, "");
}

}  // namespace
}  // namespace tavelin
