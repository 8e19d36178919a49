/*
 * Checks that ReportVariablesOnSeveralForms logs code 17 once for a variable with controls on more
 * than one form, and logs nothing when the task's Display is 0.
 */
#include "refinements/report_variables_on_several_forms.h"

#include <gtest/gtest.h>

#include "control_names_fixture.h"

namespace tavelin {
namespace {

using testing::Control;
using testing::Form;
using testing::Select;

TEST(ReportVariablesOnSeveralForms, OnlyVariablesShownOnMoreThanOneFormOfAMultiFormTask) {
  for (int display : {1, 0}) {
    testing::ControlNamesFixture f;
    testing::TaskShape shape;
    shape.Display = display;
    shape.Variables = {"Amount", "Price"};
    shape.RecordMain = Select(1) + Select(2);
    // Amount is on two forms that count. Price reaches a second form only through one built with a
    // second argument of 1, which does not count, so it is not reported.
    shape.Forms = Form(Control(1, "a1") + Control(2, "p1")) + testing::NextTaskForms() +
                  Form(Control(1, "a2")) + testing::NextTaskForms() + Form(Control(1, "a3"), 1) +
                  Form(Control(2, "p3"), 1);
    f.LoadWithModels(shape);
    ReportVariablesOnSeveralForms(f.run, f.Item);
    if (display == 0) {
      EXPECT_TRUE(f.run.ConversionLog.empty());
      continue;
    }
    ASSERT_EQ(f.LoggedCodes(), std::vector<int>{17});
    EXPECT_EQ(f.run.ConversionLog[0].VariableCode, "A");
    EXPECT_EQ(f.run.ConversionLog[0].Variable, "Amount");
  }
}

}  // namespace
}  // namespace tavelin
