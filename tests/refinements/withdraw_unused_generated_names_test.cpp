#include "refinements/withdraw_unused_generated_names.h"

#include <gtest/gtest.h>

#include "control_names_fixture.h"
#include "conversion/record_main.h"
#include "refinements/name_blank_controls.h"

namespace tavelin {
namespace {

using testing::Control;
using testing::Form;
using testing::Op;
using testing::Select;

// Variables A and B get generated names; only A's control gets a handler.
struct WithdrawTest : ::testing::Test {
  testing::ControlNamesFixture f;
  void SetUp() override {
    testing::TaskShape shape;
    shape.Variables = {"Amount", "Price"};
    shape.RecordMain = Select(1) + Op("f", "F") + Select(2);
    shape.Forms = Form(Control(1, "") + Control(2, ""));
    f.LoadWithModels(shape);
    f.run.Settings.FixBlankControlNames = false;
    NameBlankControls(f.run, f.Item);
    f.run.CombineBackward = false;
    ConvertRecordMain(f.run, 1, 0, f.TaskLogic());
  }
  std::string NameInFile(int control) {
    xml::Node properties = f.run.Repo.Display_Items[control].ControlNode.FirstChild();
    xml::Node name = properties.FirstChildByName("ControlName");
    return name.HasAttribute("val") ? std::string(name.Attribute("val")) : "(none)";
  }
};

TEST_F(WithdrawTest, UnusedNamesLeaveTheFileAndTheLog) {
  // The backward handler of Price was created empty; the empty-handler pass would delete it.
  f.Unit("C", "V", "Price").Delete();
  WithdrawUnusedGeneratedNames(f.run, f.Item);
  EXPECT_EQ(NameInFile(0), "Amount");
  EXPECT_EQ(NameInFile(1), "");  // as it was before the name was given
  EXPECT_EQ(f.run.ConversionLog[0].ChangeCode, kNewControlName);
  EXPECT_EQ(f.run.ConversionLog[1].ChangeCode, kWithdrawnEntry);
  EXPECT_EQ(f.run.Repo.Display_Items[1].ControlName, "Price");  // the repository keeps it
  // Walking the list again changes nothing.
  WithdrawUnusedGeneratedNames(f.run, f.Item);
  EXPECT_EQ(NameInFile(0), "Amount");
  EXPECT_EQ(f.run.ConversionLog[0].ChangeCode, kNewControlName);
}

// A withdrawn name leaves the control's ControlName property as it was: gone where the name
// brought it, with its old value where it had one, and without a value where it had none.
TEST(WithdrawUnusedGeneratedNames, TheControlNamePropertyIsAsItWasBefore) {
  testing::ControlNamesFixture f;
  testing::TaskShape shape;
  shape.Variables = {"Amount", "Price", "Count"};
  shape.RecordMain = Select(1) + Select(2) + Select(3);
  shape.Forms = Form(
      "<Control><PropertyList><Data id='30' FieldID='1'/><Visible id='100' val='Y'/>"
      "</PropertyList></Control>"
      "<Control><PropertyList><ControlName id='46' val=' '/><Data id='30' FieldID='2'/>"
      "</PropertyList></Control>"
      "<Control><PropertyList><ControlName id='46'/><Data id='30' FieldID='3'/>"
      "</PropertyList></Control>");
  f.LoadWithModels(shape);
  f.run.Settings.FixBlankControlNames = false;
  const std::string before = f.doc->ToString();
  NameBlankControls(f.run, f.Item);
  ASSERT_EQ(f.run.ControlNames.FixedControlNames.size(), 3u);
  ASSERT_NE(f.doc->ToString(), before);  // all three were named

  WithdrawUnusedGeneratedNames(f.run, f.Item);  // no handler uses any of them
  EXPECT_EQ(f.doc->ToString(), before);
  EXPECT_EQ(f.run.ConversionLog.size(), 3u);
  for (const TLogData& entry : f.run.ConversionLog) EXPECT_EQ(entry.ChangeCode, kWithdrawnEntry);
}

TEST_F(WithdrawTest, NamesThatHandlersUseStay) {
  WithdrawUnusedGeneratedNames(f.run, f.Item);
  EXPECT_EQ(NameInFile(0), "Amount");
  EXPECT_EQ(NameInFile(1), "Price");
  EXPECT_EQ(f.run.ConversionLog[1].ChangeCode, kNewControlName);
}

}  // namespace
}  // namespace tavelin
