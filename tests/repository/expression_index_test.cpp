/*
 * Checks the counting of expression uses at two levels. ParseExpCalc is called directly on single
 * texts to see which numbers it takes out of them. BuildExpressionIndex is run over a whole
 * program, and its counts are then asked for by program, task and expression number. The index is
 * built from what ReadProgram left in the run, so a program has to be read first.
 */
#include "repository/expression_index.h"

#include <gtest/gtest.h>

#include "repository/tables.h"
#include "repository_fixture.h"

namespace tavelin {
namespace {

using testing::ReaderFixture;

TEST(ExpressionIndex, ParsesExpCalcReferences) {
  struct Case {
    const char* text;
    std::vector<int> expected;
  };
  // The number runs from the opening quote to the comma or the closing quote: '3,1' gives 3. The
  // name inside a string literal is no call. An outer call whose argument starts with no number
  // gives nothing itself, but a call nested in it is still found. Zero and negative numbers are
  // dropped.
  const Case cases[] = {
      {"ExpCalc('3,1'EXP)+ExpCalc('4,1'EXP)", {3, 4}},
      {"expcalc('12,1'EXP)", {12}},
      {"ExpCalc('12'EXP)", {12}},  // as the passes write it
      {"'ExpCalc' & 'x'", {}},
      {"ExpCalc(Trim(A)&'('&ExpCalc('7,2'EXP))", {7}},
      {"ExpCalc()", {}},
      {"ExpCalc('0,1'EXP)", {}},
      {"ExpCalc('-4,1'EXP)", {}},
      {"ExpCalc('5,1'EXP", {5}},  // never closed: runs to the end
      {"A+1", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseExpCalc(c.text), c.expected) << c.text;
}

// The references mostly hold distinct numbers, so a wrong count points at one place. The values -5
// and -3 stand beside real uses of 5 and 3: losing the sign would raise those counts to 2.
const char* kProgram = R"xml(<Task>
  <Header/>
  <Information>
    <Key><Exp val="11"/></Key><Locate Exp="12"/><Range Exp="0"/>
    <SIDE_WIN><AllowModify val="7"/><AllowCreate val="Y"/><AllowDelete val="0"/><AllowQuery val="-3"/></SIDE_WIN>
  </Information>
  <Resource><IO><IOExpression val="13"/><OpenPrintDialog val="Y"/><IXCOPIES val="14"/></IO></Resource>
  <TaskLogic>
    <LogicUnit><Level val="R"/><Type val="M"/><Condition val="-5"/><LogicLines>
      <LogicLine><Select FieldID="1"><ASS val="2"/><Condition val="15"/></Select></LogicLine>
      <LogicLine><Select FieldID="2"><ASS val="2"/><Locate MIN="16" MAX="0"/></Select></LogicLine>
    </LogicLines></LogicUnit>
    <LogicUnit><Level val="T"/><Type val="P"/><Condition val="5"/><LogicLines>
      <LogicLine><CallTask><OperationType val="E"/><TaskID obj="17"/><Condition val="Y"/>
        <Arguments><Argument><Expression val="18"/></Argument></Arguments></CallTask></LogicLine>
      <LogicLine><Update><WithValue val="19"/></Update></LogicLine>
    </LogicLines></LogicUnit>
  </TaskLogic>
  <TaskForms><FormEntry><Control><PropertyList><Data Exp="20"/><Modifiable Exp="21"/>
    <Visible exp="22"/></PropertyList></Control></FormEntry></TaskForms>
  <Expressions><Expression id="1"><ExpSyntax val="ExpCalc('3,1'EXP)+ExpCalc('4,1'EXP)"/></Expression></Expressions>
  <SQL_FORM><INARG><Arguments><Argument><Exp val="23"/></Argument></Arguments></INARG></SQL_FORM>
  <Task><Header/><Information><Key><Exp val="24"/></Key><Range Exp="25"/></Information></Task>
</Task>)xml";

// Expression id 1 and FieldID 1 are no uses of expression 1, so its count stays 0.
TEST(ExpressionIndex, CountsEveryKindOfReference) {
  ReaderFixture f;
  f.ReadProgram(kProgram);
  BuildExpressionIndex(f.run.ReaderContext());
  const Repository& repo = f.run.Repo;
  // Used once each.
  for (int n : {7, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 3, 4, 5})
    EXPECT_EQ(repo.GetExpressionUseCount(1, 0, n), 1) << n;
  EXPECT_EQ(repo.GetExpressionUseCount(1, 0, 2), 2);  // two selects assign expression 2
  // Literals, 0 and negative texts, and unused numbers count nothing.
  for (int n : {0, 1, 6, 8, 9, 10, 25, 99}) EXPECT_EQ(repo.GetExpressionUseCount(1, 0, n), 0) << n;
  // A sub-task's references count under the sub-task; its Range is not read.
  EXPECT_EQ(repo.GetExpressionUseCount(1, 1, 24), 1);
  EXPECT_EQ(repo.GetExpressionUseCount(1, 1, 25), 0);
  EXPECT_EQ(repo.GetExpressionUseCount(1, 0, 24), 0);
}

TEST(ExpressionIndex, RebuildingStartsFromScratchAndExportModeLeavesItEmpty) {
  ReaderFixture f;
  f.ReadProgram(kProgram);
  BuildExpressionIndex(f.run.ReaderContext());
  BuildExpressionIndex(f.run.ReaderContext());
  // A second build that added to the first would give 4 here.
  EXPECT_EQ(f.run.Repo.GetExpressionUseCount(1, 0, 2), 2);
  f.run.ExportMode = true;
  // The index is still filled from the build before, so this also shows that export mode clears
  // it.
  BuildExpressionIndex(f.run.ReaderContext());
  EXPECT_EQ(f.run.Repo.GetExpressionUseCount(1, 0, 2), 0);
  EXPECT_TRUE(f.run.Repo.Expression_Usages.empty());
}

}  // namespace
}  // namespace tavelin
