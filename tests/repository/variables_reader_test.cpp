/*
 * Reads one program with a main task and a sub-task and checks the rows made from their Resource
 * elements: variables, their properties and the IO entry. The fixture loads a model first, then
 * the program, so that a column's model reference can be resolved to an index. The tests then
 * query the same data through table rows and through the repository's look-up methods.
 */
#include <gtest/gtest.h>

#include "repository/tables.h"
#include "repository_fixture.h"

namespace tavelin {
namespace {

using testing::ReaderFixture;

// Kunde refers to a model of component 0, Foreign to the same number in component 2 through a
// lower-case propertylist, and Bare has no list at all.
const char* kProgram = R"(<Task><Resource>
    <DB obj="1"/>
    <Columns>
      <Column name="Kunde" id="1">
        <PropertyList>
          <Model comp="0" obj="8"/>
          <Picture val="X"/>
          <Range val="" valUnicode="x"/>
          <HelpScreen obj="12" comp="3"/>
          <GuiDisplay val="no"/>
          <_FieldStyle val="2"/>
        </PropertyList>
      </Column>
      <Column name="Foreign"><propertylist><Model comp="2" obj="8"/></propertylist></Column>
      <Column name="Bare"/>
    </Columns>
    <IO><IOExpression val="4"/><OpenPrintDialog val="Y"/><PrintPreview val="6"/>
        <IXCOPIES val="7"/><IOTOUSE val="x"/><Other val="1"/></IO>
  </Resource>
  <Task><Header/><Resource><Columns><Column name="Sub"/></Columns></Resource></Task>
</Task>)";

struct VariablesTest : ::testing::Test {
  ReaderFixture f;
  void SetUp() override {
    // Must come before ReadProgram, which looks the model up. Emptying the program tables keeps
    // the models, and id 8 ends up at index 1 behind the empty entry.
    ReadModels(f.run.ReaderContext(), f.Parse("<Models><M id='8'/></Models>"));
    f.ReadProgram(kProgram);
  }
};

TEST_F(VariablesTest, NumbersVariablesByPositionAndRunningNumber) {
  const Repository& repo = f.run.Repo;
  ASSERT_EQ(repo.Virtual_Fields.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(repo.Virtual_Fields[i].VarNo, i + 1);
    EXPECT_EQ(repo.Virtual_Fields[i].ColumnPos, i + 1);
    EXPECT_EQ(repo.Virtual_Fields[i].TaskNo, 0);
  }
  EXPECT_EQ(repo.Virtual_Fields[3].TaskNo, 1);
  EXPECT_EQ(repo.Virtual_Fields[3].VarNo, 1);  // restarts per Resource
  EXPECT_EQ(repo.myGetVirtualName(1, 0, 2), "Foreign");
  EXPECT_EQ(repo.myGetVirtualName(1, 1, 1), "Sub");
  EXPECT_EQ(repo.myGetVirtualName(1, 1, 2), "");
  // Bare carries no id attribute, so the answer follows its running number; 9 matches no variable
  // and gives 0.
  EXPECT_EQ(repo.myGetVirtualIDFromISN(1, 0, 3), 3);
  EXPECT_EQ(repo.myGetVirtualIDFromISN(1, 0, 9), 0);
}

TEST_F(VariablesTest, ModelsOfAnotherComponentAreNotResolved) {
  const Repository& repo = f.run.Repo;
  EXPECT_EQ(repo.Virtual_Fields[0].ModelIdx, 1);
  EXPECT_EQ(repo.myGetVirtualModelID(1, 0, 1), 1);
  // The component is recorded even though the index stays 0.
  EXPECT_EQ(repo.Virtual_Fields[1].ModelComp, 2);
  EXPECT_EQ(repo.Virtual_Fields[1].ModelIdx, 0);
  EXPECT_EQ(repo.myGetVirtualModelID(1, 0, 2), 0);
  EXPECT_EQ(repo.myGetVirtualModelID(1, 0, 3), 0);  // no property list: no model
}

TEST_F(VariablesTest, KeepsOnlyTheNamedPropertiesAndCountsThem) {
  const Repository& repo = f.run.Repo;
  // Of the six elements in the list, Model, Picture and GuiDisplay leave no row. Range has an
  // empty val and takes its text from valUnicode; HelpScreen gives its obj, not its comp.
  ASSERT_EQ(repo.Virtual_Field_Properties.size(), 3u);
  EXPECT_EQ(repo.myGetVirtualProperty(1, 0, 1, "Range"), "x");
  EXPECT_EQ(repo.myGetVirtualProperty(1, 0, 1, "HelpScreen"), "12");
  EXPECT_EQ(repo.myGetVirtualProperty(1, 0, 1, "_FieldStyle"), "2");
  EXPECT_EQ(repo.myGetVirtualProperty(1, 0, 1, "Picture"), "");
  // Picture neither adds a row nor advances the property counter.
  EXPECT_EQ(repo.Virtual_Field_Properties[0].PropNo, 1);
  EXPECT_EQ(repo.Virtual_Field_Properties[2].PropNo, 3);
}

TEST_F(VariablesTest, ReadsIOFiles) {
  const Repository& repo = f.run.Repo;
  ASSERT_EQ(repo.IOFiles.size(), 1u);
  const TIOFile& io = repo.IOFiles[0];
  EXPECT_EQ(io.IOExpression, "4");
  EXPECT_EQ(io.OpenPrintDialog, "Y");
  EXPECT_EQ(io.PrintPreview, "6");
  EXPECT_EQ(io.IXCOPIES, 7);
  // The text "x" isn't a number and reads as 0.
  EXPECT_EQ(io.IOTOUSE, 0);
}

}  // namespace
}  // namespace tavelin
