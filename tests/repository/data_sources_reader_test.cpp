/*
 * Reads a small models document and a data sources document into the repository and checks the
 * resulting tables, columns, column properties and lookups. Models are read first because a column
 * refers to its model by id and the reader turns that id into the model's position.
 */
#include <gtest/gtest.h>

#include "repository/readers.h"
#include "repository_fixture.h"

namespace tavelin {
namespace {

using testing::ReaderFixture;

// Model 7 is the second entry, so a column that refers to it gets model index 2, not 7.
const char* kModels = "<Models><Model id='5'/><Model id='7'/></Models>";

const char* kDataSources = R"(<DataObjects>
  <DataObject id="40">
    <Columns>
      <Column name="Kunde Ü" id="101">
        <PropertyList>
          <Model comp="0" obj="7"/>
          <Range val="1"/>
          <Picture val="##"/>
          <HelpScreen obj="9" val="no"/>
          <GuiDisplay val="x"/>
          <_FieldStyle val="2"/>
        </PropertyList>
      </Column>
      <Column name="Foreign" id="102"><PropertyList><Model comp="2" obj="7"/></PropertyList></Column>
    </Columns>
    <Columns><Column name="Third" id="x"/></Columns>
  </DataObject>
  <Note/>
  <DataObject id="41"/>
</DataObjects>)";

struct DataSourcesTest : ::testing::Test {
  ReaderFixture f;
  void SetUp() override {
    ReadModels(f.run.ReaderContext(), f.Parse(kModels));
    ReadDataSources(f.run.ReaderContext(), f.Parse(kDataSources));
  }
};

TEST_F(DataSourcesTest, NumbersDataSourcesAndColumnsAcrossColumnsElements) {
  const Repository& repo = f.run.Repo;
  // Two data sources give three entries: the tables are numbered from 1 and index 0 is not one of
  // them. Table_Fields, by contrast, starts with the first column at index 0.
  ASSERT_EQ(repo.Tables.size(), 3u);
  EXPECT_EQ(repo.Tables[1].TableIdx, 1);
  EXPECT_EQ(repo.Tables[1].TableId, 40);
  EXPECT_EQ(repo.Tables[2].TableId, 41);  // other children are passed over

  ASSERT_EQ(repo.Table_Fields.size(), 3u);
  EXPECT_EQ(repo.Table_Fields[0].Name, "Kunde Ü");
  EXPECT_EQ(repo.Table_Fields[0].FieldId, 101);
  EXPECT_EQ(repo.Table_Fields[0].ModelIdx, 2);
  EXPECT_EQ(repo.Table_Fields[2].FieldPos, 3);  // the second Columns continues the count
  // The id "x" is not a number and is stored as 0.
  EXPECT_EQ(repo.Table_Fields[2].FieldId, 0);
}

TEST_F(DataSourcesTest, KeepsOnlyTheNamedColumnProperties) {
  const Repository& repo = f.run.Repo;
  // Six properties are given and three are kept; Model, Picture and GuiDisplay get no row here.
  ASSERT_EQ(repo.Table_Field_Properties.size(), 3u);
  EXPECT_EQ(repo.myGetTableFieldProperty(1, 1, "Range"), "1");
  // HelpScreen is read from its obj attribute, whereas Range and _FieldStyle are read from val.
  EXPECT_EQ(repo.myGetTableFieldProperty(1, 1, "HelpScreen"), "9");
  EXPECT_EQ(repo.myGetTableFieldProperty(1, 1, "_FieldStyle"), "2");
  EXPECT_EQ(repo.myGetTableFieldProperty(1, 1, "Picture"), "");
}

TEST_F(DataSourcesTest, ColumnLookups) {
  const Repository& repo = f.run.Repo;
  EXPECT_EQ(repo.myGetTableFieldName(1, 101), "Kunde Ü");
  // Column ids are looked up within one table, and the second table has no columns. A miss gives
  // an empty name or 0, not an error.
  EXPECT_EQ(repo.myGetTableFieldName(2, 101), "");
  EXPECT_EQ(repo.GetTableFieldIDFromISN(1, 102), 2);
  EXPECT_EQ(repo.GetTableFieldIDFromISN(1, 999), 0);
  EXPECT_EQ(repo.myGetTableFieldModelID(1, 101), 2);
  // A model of another component is not resolved in a project folder.
  EXPECT_EQ(repo.Table_Fields[1].ModelIdx, 0);
  EXPECT_EQ(repo.Table_Fields[1].ModelComp, 2);
  EXPECT_EQ(repo.myGetTableFieldModelID(1, 102), 0);
  // The id 41 resolves to table index 2 for component 0, while the same id in component 1 gives 0.
  EXPECT_EQ(repo.TableIdxFromReference(41, 0, false), 2);
  EXPECT_EQ(repo.TableIdxFromReference(41, 1, false), 0);
}

TEST_F(DataSourcesTest, RereadingStartsAfresh) {
  ReadDataSources(f.run.ReaderContext(),
                  f.Parse("<DataObjects><DataObject id='3'/></DataObjects>"));
  // The earlier tables must be dropped, not added to: index 0 and the single new data source make
  // 2.
  EXPECT_EQ(f.run.Repo.Tables.size(), 2u);
  EXPECT_TRUE(f.run.Repo.Table_Fields.empty());
  // The lookup by column id has to forget the old columns as well, or it would still find id 101.
  EXPECT_EQ(f.run.Repo.myGetTableFieldName(1, 101), "");
}

}  // namespace
}  // namespace tavelin
