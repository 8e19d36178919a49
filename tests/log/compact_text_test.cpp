#include "log/compact_text.h"

#include <gtest/gtest.h>

#include <memory>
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

// Copies hold one text between them; a text never changes, so a copy stays as it was whatever
// happens to the other, and the last one to go frees it (the sanitizer build checks that).
TEST(CompactText, CopiesShareOneTextThatOutlivesThemAll) {
  auto original = std::make_unique<CompactText>("shared");
  CompactText copy = *original;
  CompactText assigned;
  assigned = copy;
  EXPECT_TRUE(copy.SharesTextWith(*original));
  EXPECT_TRUE(assigned.SharesTextWith(*original));
  EXPECT_FALSE(CompactText("shared").SharesTextWith(copy));

  *original = "changed";
  EXPECT_FALSE(copy.SharesTextWith(*original));
  original.reset();
  EXPECT_EQ(copy, "shared");
  assigned = std::move(copy);
  EXPECT_EQ(assigned, "shared");
  assigned = assigned;  // NOLINT: assigning a text to itself keeps it
  EXPECT_EQ(assigned, "shared");
  // A text made from a part of itself.
  assigned = assigned.view().substr(2);
  EXPECT_EQ(assigned, "ared");
}

}  // namespace
}  // namespace tavelin
