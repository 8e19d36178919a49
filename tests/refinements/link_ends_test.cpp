#include "refinements/link_ends.h"

#include <gtest/gtest.h>

#include "refinements/refinement_fixture.h"

namespace tavelin {
namespace {

using namespace refinement_testing;

TEST(LinkEnds, EachLinkPointsAtTheNextEndLink) {
  // Positions: 1 S, 2 L, 3 L, 4 U, 5 l, 6 L, 7 l, 8 L (no end after it)
  TaskFixture fixture("<TaskLogic>" + Unit("C", "V", LinesFromCode("Ll")) +
                      Unit("R", "M", LinesFromCode("SLLUlLlL")) + "</TaskLogic>");
  SetLinkSortTypes(fixture.Run, fixture.Item);
  xml::Node lines = fixture.Lines(1);
  EXPECT_EQ(OperationAttribute(lines, 1, "SortType"), "5");
  EXPECT_EQ(OperationAttribute(lines, 2, "SortType"), "5");  // no nesting
  EXPECT_EQ(OperationAttribute(lines, 5, "SortType"), "7");
  EXPECT_EQ(OperationAttribute(lines, 7, "SortType"), "");
  EXPECT_EQ(OperationAttribute(fixture.Lines(0), 0, "SortType"), "");  // not the Record Main
  EXPECT_FALSE(fixture.Run.ProgramChanged);
}

}  // namespace
}  // namespace tavelin
