#include "refinements/handler_sorting.h"

#include <gtest/gtest.h>

#include "support/task_fixture.h"

namespace tavelin {
namespace {

using testing::Select;
using testing::TaskShape;
using Ids = std::vector<std::string>;

std::string unit(const std::string& id, const std::string& level, const std::string& type,
                 const std::string& name, const std::string& lines = "") {
  std::string xml =
      "<LogicUnit id='" + id + "'><Level val='" + level + "'/><Type val='" + type + "'/>";
  if (!name.empty()) xml += "<TXT val='" + name + "'/>";
  return xml + "<LogicLines>" + lines + "</LogicLines></LogicUnit>";
}

struct HandlerSortingTest : ::testing::Test {
  testing::TaskFixture f;

  // Record Main: the selects of ctlB (variable 2) and ctlA (variable 1), in that order.
  // ctlA: Control Suffix a1, Control Prefix a2, Zoom handler a3, a Control Verification
  // that holds a Select (a4); ctlB: handler b1, Control Prefix b2; t: the Task Prefix.
  Ids Sort(int sortEventHandlers) {
    TaskShape shape;
    shape.RecordMain = Select(2) + Select(1);
    shape.Forms = testing::ThreeControls();
    shape.LevelM = false;
    shape.MoreUnits = unit("t", "T", "P", "") + unit("a1", "C", "S", "ctlA") +
                      unit("a2", "C", "P", "ctlA") + unit("a3", "H", "U", "ctlA") +
                      unit("a4", "C", "V", "ctlA", Select(3)) + unit("b1", "H", "U", "ctlB") +
                      unit("b2", "C", "P", "ctlB");
    f.Load(shape);
    f.run.Settings.SortEventHandlers = sortEventHandlers;
    SortTaskHandlers(f.run, f.Item);
    Ids ids;
    for (xml::Node u = f.TaskLogic().FirstChild(); u; u = u.NextSibling())
      ids.emplace_back(u.Attribute("id"));
    return ids;
  }
};

TEST_F(HandlerSortingTest, GroupByControlName) {
  // ctlB's units first (its select comes first), each control's in the order C/P, H/U,
  // C/V, C/S; units of no control and data-view units stay in front.
  EXPECT_EQ(Sort(kSortGroupByControlName), (Ids{"1", "t", "a4", "b2", "b1", "a2", "a3", "a1"}));
}

TEST_F(HandlerSortingTest, GroupEventsTogether) {
  EXPECT_EQ(Sort(kSortGroupEventsTogether), (Ids{"1", "t", "a4", "b2", "a2", "a1", "b1", "a3"}));
}

TEST_F(HandlerSortingTest, SelectsWithoutControlsMoveNothing) {
  TaskShape shape;
  shape.RecordMain = Select(4);
  shape.Forms = testing::ThreeControls();
  shape.MoreUnits = unit("a1", "C", "S", "ctlA") + unit("a2", "C", "P", "ctlA");
  f.Load(shape);
  SortTaskHandlers(f.run, f.Item);
  EXPECT_EQ(f.TaskLogic().LastChild().Attribute("id"), "a2");
  EXPECT_FALSE(f.run.ProgramChanged);
}

}  // namespace
}  // namespace tavelin
