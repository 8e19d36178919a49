/*
 * Checks that ReportDuplicateControlNames logs code 20 for each control sharing its name with
 * another on the same form, and that it reports without marking the program as changed.
 */
#include "refinements/report_duplicate_control_names.h"

#include <gtest/gtest.h>

#include "control_names_fixture.h"

namespace tavelin {
namespace {

using testing::Control;
using testing::Form;
using testing::Select;

TEST(ReportDuplicateControlNames, OneEntryPerControlOfADuplicatedName) {
  testing::ControlNamesFixture f;
  testing::TaskShape shape;
  shape.RecordMain = Select(1) + Select(2) + Select(3);
  shape.Forms = Form(Control(1, "Name") + Control(2, "name") + Control(3, "Name") + Control(4, "") +
                     Control(4, "")) +
                testing::NextTaskForms() + Form(Control(1, "Other") + Control(2, "Other"), 1);
  f.LoadWithModels(shape);
  ReportDuplicateControlNames(f.run, f.Item);
  // Controls 1 and 3 are the one reported pair. "name" differs in case, blank names do not count,
  // and the "Other" pair on the form built with a second argument of 1 is left out.
  ASSERT_EQ(f.LoggedCodes(), (std::vector<int>{20, 20}));
  // Each entry names the other control of the pair.
  EXPECT_EQ(f.run.ConversionLog[0].Variable, "C");
  EXPECT_EQ(f.run.ConversionLog[1].Variable, "A");
  EXPECT_EQ(f.run.ConversionLog[0].NewControlName, "Name");
  EXPECT_EQ(f.run.ConversionLog[0].FormNumber, 1);
  EXPECT_FALSE(f.run.ProgramChanged);
}

TEST(ReportDuplicateControlNames, RunsOnTasksWithoutRecordMain) {
  testing::ControlNamesFixture f;
  testing::TaskShape shape;
  shape.Forms = Form(Control(1, "Same") + Control(2, "Same"));
  f.LoadWithModels(shape);
  // Neither the absent record main nor the skip mark on the task logic keeps the forms from being
  // checked.
  f.TaskLogic().SetMark(kSkipMark);
  ReportDuplicateControlNames(f.run, f.Item);
  EXPECT_EQ(f.LoggedCodes(), (std::vector<int>{20, 20}));
}

}  // namespace
}  // namespace tavelin
