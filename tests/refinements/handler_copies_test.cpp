#include "refinements/handler_copies.h"

#include <gtest/gtest.h>

#include "conversion/task_logic.h"
#include "refinements/end_block_numbering.h"
#include "refinements/refinement_fixture.h"

namespace tavelin {
namespace {

using namespace refinement_testing;

// Variable A is shown by ctlA on the first form, ctlB on the second and ctlC on the third.
// ctlA has a Control Suffix (id 5), a Control Verification that holds a Select (id 6) and a
// Control Prefix (id 9); ctlC already has a Control Suffix (id 7).
struct HandlerCopiesTest : ::testing::Test {
  TaskFixture f{"<TaskLogic>" + Unit("C", "S", LinesFromCode("U"), "ctlA", "5") +
                    Unit("C", "V", LinesFromCode("S"), "ctlA", "6") +
                    Unit("C", "S", LinesFromCode("r"), "ctlC", "7") +
                    Unit("C", "P", LinesFromCode("UU"), "ctlA", "9") +
                    "</TaskLogic><TaskForms><FormEntry><Control n='a'/></FormEntry></TaskForms>"
                    "<TaskForms><FormEntry><Control n='b'/></FormEntry></TaskForms>"
                    "<TaskForms><FormEntry><Control n='c'/></FormEntry></TaskForms>",
                2, 3};

  xml::Node control(int form) { return f.Task().Child(1 + form).Path("FormEntry/Control"); }

  TCtrl& ctrl() {
    auto& ctrls = f.Run.ControlNames.StartCtrls(2, 3);
    ctrls.push_back({"ctlA", control(0), {}});
    return ctrls.back();
  }

  // The units as "id:kind:name".
  std::vector<std::string> units() {
    std::vector<std::string> all;
    for (xml::Node u = f.Item.TaskLogic.FirstChild(); u; u = u.NextSibling())
      all.push_back(std::string(u.Attribute("id")) + ":" + std::string(ChildVal(u, "Type")) + ":" +
                    std::string(ChildVal(u, "TXT")));
    return all;
  }
};

TEST_F(HandlerCopiesTest, FurtherFormsGetTheHandlersTheyLack) {
  TCtrl& a = ctrl();
  a.Details.push_back({2, "ctlB", control(1)});
  a.Details.push_back({3, "ctlC", control(2)});
  CopyHandlersToFurtherForms(f.Run, f.Item);

  EXPECT_EQ(units(), (std::vector<std::string>{"5:S:ctlA", "6:V:ctlA", "7:S:ctlC", "9:P:ctlA",
                                               "10:S:ctlB", "11:P:ctlB", "12:P:ctlC"}));
  // A copy is a whole copy of the handler.
  EXPECT_EQ(CodeOfLines(f.Lines(5)), "UU");
  EXPECT_FALSE(f.Run.ProgramChanged);
  EXPECT_TRUE(f.Run.ConversionLog.empty());
}

// The copies come after the end-of-block numbering: their blocks get the ends of the lines
// they stand on, not those of the handler they copy, in the scheme of the run.
TEST(HandlerCopies, CopiedBlocksEndWhereTheCopiesStand) {
  struct Case {
    BlockEndScheme scheme;
    std::string original, copy;  // EndBlock of the If of each
  };
  const Case cases[] = {{BlockEndScheme::TaskLineNumber, "3", "6"},
                        {BlockEndScheme::FlowIsn, "4", "7"}};
  for (const Case& c : cases) {
    TaskFixture f{"<TaskLogic>" + Unit("C", "S", LinesFromCode("IUN"), "ctlA", "5") +
                  "</TaskLogic><TaskForms><FormEntry><Control n='a'/></FormEntry></TaskForms>"
                  "<TaskForms><FormEntry><Control n='b'/></FormEntry></TaskForms>"};
    f.Run.BlockEnds = c.scheme;
    xml::Node controlA = f.Task().Child(1).Path("FormEntry/Control");
    xml::Node controlB = f.Task().Child(2).Path("FormEntry/Control");
    f.Run.ControlNames.StartCtrls(1, 0).push_back({"ctlA", controlA, {{2, "ctlB", controlB}}});
    NumberEndBlocks(f.Run, f.Item);
    CopyHandlersToFurtherForms(f.Run, f.Item);
    ASSERT_EQ(f.Item.TaskLogic.ChildCount(), 2);
    EXPECT_EQ(OperationAttribute(f.Lines(0), 0, "EndBlock"), c.original);
    EXPECT_EQ(OperationAttribute(f.Lines(1), 0, "EndBlock"), c.copy);
    EXPECT_EQ(OperationAttribute(f.Lines(1), 0, "EndBlockSegment"), c.copy);
  }
}

TEST_F(HandlerCopiesTest, SameNameOrNoControlOfItsOwnGetsNoCopies) {
  TCtrl& a = ctrl();
  a.Details.push_back({2, " ctlA ", control(1)});    // the same name, trimmed
  a.Details.push_back({3, "ctlA_001", control(0)});  // no control of the variable on the form
  a.Details.push_back({4, "ctlD", {}});
  CopyHandlersToFurtherForms(f.Run, f.Item);
  EXPECT_EQ(f.Item.TaskLogic.ChildCount(), 4);
}

TEST_F(HandlerCopiesTest, TaskWithoutControlListIsLeftAlone) {
  CopyHandlersToFurtherForms(f.Run, f.Item);
  EXPECT_EQ(f.Item.TaskLogic.ChildCount(), 4);
}

}  // namespace
}  // namespace tavelin
