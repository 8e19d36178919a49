/*
 * Checks that SetFormTabbingOrder gives forms with the model FORM_GUI0 a _TabbingOrder of 2,
 * replacing an existing value or adding the property, and leaves other forms alone. The pass does
 * not set ProgramChanged.
 */
#include "refinements/tabbing_order.h"

#include <gtest/gtest.h>

#include "refinements/refinement_fixture.h"
#include "support/element_shape.h"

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
  // Child 0 of the task is TaskLogic, so the four TaskForms elements are children 1 to 4.
  xml::Node first = task.Child(1).Path("FormEntry/PropertyList");
  // The existing property is changed from 1 to 2 in place; a second _TabbingOrder beside it would
  // make this count 2.
  EXPECT_EQ(first.ChildCount(), 1);
  EXPECT_EQ(first.Path("_TabbingOrder").Attribute("val"), "2");
  EXPECT_EQ(task.Child(2).Path("FormEntry/PropertyList/_TabbingOrder").Attribute("val"), "2");
  EXPECT_FALSE(task.Child(3).Path("FormEntry/PropertyList/_TabbingOrder"));
  // An element without a FormEntry must not gain anything.
  EXPECT_EQ(task.Child(4).ChildCount(), 1);
  EXPECT_FALSE(fixture.Run.ProgramChanged);
}

// The platform numbers every property and keeps a PropertyList in ascending order of the
// numbers: an added _TabbingOrder carries 318 and goes before the first larger number.
TEST(TabbingOrder, AnAddedTabbingOrderCarriesItsNumberInNumberOrder) {
  TaskFixture fixture(
      "<TaskLogic/><TaskForms><FormEntry><PropertyList model='FORM_GUI0'>"
      "<Width id='12' val='80'/><TabOrder id='314' val='1'/><Help id='700' val='x'/>"
      "</PropertyList></FormEntry></TaskForms>");
  SetFormTabbingOrder(fixture.Run, fixture.Item);
  xml::Node properties = fixture.Task().Path("TaskForms/FormEntry/PropertyList");
  // 318 lies between TabOrder with 314 and Help with 700, so the new property goes directly before
  // Help.
  EXPECT_EQ(testing::ChildNames(properties),
            (testing::Names{"Width", "TabOrder", "_TabbingOrder", "Help"}));
  xml::Node tabbingOrder = properties.FirstChildByName("_TabbingOrder");
  // The order of the attributes is checked too: id comes before val.
  EXPECT_EQ(testing::AttributeNames(tabbingOrder), (testing::Names{"id", "val"}));
  EXPECT_EQ(tabbingOrder.Attribute("id"), "318");
  EXPECT_EQ(tabbingOrder.Attribute("val"), "2");
}

}  // namespace
}  // namespace tavelin
