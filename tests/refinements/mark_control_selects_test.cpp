/*
 * Checks on one task, with two controls and four Record Main lines, that the marking pass marks a
 * Select only when a control shows its field and that control allows parking; the other lines keep
 * mark 0.
 */
#include "refinements/mark_control_selects.h"

#include <gtest/gtest.h>

#include "control_names_fixture.h"

namespace tavelin {
namespace {

using testing::Control;
using testing::Form;
using testing::Select;

TEST(MarkControlSelects, MarksSelectsOfParkableControlsOnly) {
  testing::ControlNamesFixture f;
  testing::TaskShape shape;
  shape.RecordMain = Select(1) + Select(2) + Select(3) + testing::Op("u", "F");
  shape.Forms = Form(Control(1, "ctlA") + Control(2, "ctlB", "<AllowParking val='N'/>"));
  f.LoadWithModels(shape);
  xml::Node lines = f.RecordMain();
  EXPECT_EQ(lines.Child(0).Mark(), kControlSelectMark);
  EXPECT_EQ(lines.Child(1).Mark(), 0);  // not parkable
  EXPECT_EQ(lines.Child(2).Mark(), 0);  // on no form
  EXPECT_EQ(lines.Child(3).Mark(), 0);
}

}  // namespace
}  // namespace tavelin
