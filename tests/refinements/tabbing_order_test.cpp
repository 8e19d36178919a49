#include "refinements/tabbing_order.h"

#include <gtest/gtest.h>

#include "refinements/refinement_fixture.h"

namespace tavelin {
namespace {

using refinement_testing::TaskFixture;

TEST(TabbingOrder, SetsGuiFormsOnly) {
  TaskFixture fixture(
      "<TaskLogic/>"
      "<TaskForms><FormEntry CLSS='0'><PropertyList model='FORM_GUI0'>"
      "<_TabbingOrder val='1'/></PropertyList></FormEntry></TaskForms>"
      "<TaskForms><FormEntry><PropertyList model='FORM_GUI0'/></FormEntry></TaskForms>"
      "<TaskForms><FormEntry><PropertyList model='FORM_GUI1'/></FormEntry></TaskForms>"
      "<TaskForms><Other/></TaskForms>");
  SetFormTabbingOrder(fixture.Run, fixture.Item);

  xml::Node task = fixture.Task();
  xml::Node first = task.Child(1).Path("FormEntry/PropertyList");
  EXPECT_EQ(first.ChildCount(), 1);
  EXPECT_EQ(first.Path("_TabbingOrder").Attribute("val"), "2");
  EXPECT_EQ(task.Child(2).Path("FormEntry/PropertyList/_TabbingOrder").Attribute("val"), "2");
  EXPECT_FALSE(task.Child(3).Path("FormEntry/PropertyList/_TabbingOrder"));
  EXPECT_EQ(task.Child(4).ChildCount(), 1);
  EXPECT_FALSE(fixture.Run.ProgramChanged);
}

}  // namespace
}  // namespace tavelin
