/*
 * Reads a small model list and checks the three tables it fills: Models, their properties, and the
 * properties of sub-models. The tables are tied together by numbers: a property holds its model's
 * position and a PropNo, and a sub-property repeats the PropNo of the property it belongs to. The
 * lookup tests then follow these links, from a model id to a position and from a property name to
 * its sub-properties. The last tests cover empty, aborted and badly numbered lists.
 */
#include <gtest/gtest.h>

#include "repository/readers.h"
#include "repository_fixture.h"

namespace tavelin {
namespace {

using testing::ReaderFixture;

// Id 10 occurs twice, to show which model a reference finds. The Model elements inside Properties
// give the model's attribute and are no models themselves.
const char* kModels = R"(<ModelsRepository><Models>
  <Model id="10">
    <Properties>
      <Model attr_obj="FIELD_ALPHA"/>
      <PICTURE val="" valUnicode="x"/>
      <CellModel val="ignored"/>
      <Tooltip obj="12"/>
      <Format val="plain"/>
      <Model attr_obj="FIELD_LOGICAL"/>
      <Style val="own"><Sub model="sub-model"><Color val="3"/><Model obj="1"/><HelpScreen obj="44" val="no"/></Sub></Style>
      <Width val="5"/>
    </Properties>
  </Model>
  <Model id="20"/>
  <Model id="10"><P><PICTURE val="first"/></P></Model>
</Models></ModelsRepository>)";

TEST(ModelsReader, ReadsModelsPropertiesAndSubProperties) {
  ReaderFixture f;
  // ReadModels takes the element whose children are the models, which is one level below the root
  // here.
  ReadModels(f.run.ReaderContext(), f.Parse(kModels).FirstChild());
  const Repository& repo = f.run.Repo;

  ASSERT_EQ(repo.Models.size(), 4u);  // entry 0 stays empty
  EXPECT_EQ(repo.Models[1].ModelIdx, 1);
  EXPECT_EQ(repo.Models[1].ModelId, 10);
  EXPECT_EQ(repo.Models[1].AttrObj, "FIELD_LOGICAL");  // the last Model element wins
  EXPECT_EQ(repo.Models[2].ModelId, 20);

  // Model and CellModel never become properties; PropNo counts the others.
  ASSERT_EQ(repo.Model_Properties.size(), 6u);
  struct Expected {
    uint16_t PropNo;
    const char* Name;
    const char* Value;
  };
  // Each row takes its value from a different place: valUnicode when val is empty, obj, plain val,
  // and for Style the sub-model's name, which wins over the val "own".
  const Expected expected[] = {{1, "PICTURE", "x"},
                               {2, "Tooltip", "12"},
                               {3, "Format", "plain"},
                               {4, "Style", "sub-model"},
                               {5, "Width", "5"}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(repo.Model_Properties[i].ModelIdx, 1);
    EXPECT_EQ(repo.Model_Properties[i].PropNo, expected[i].PropNo);
    EXPECT_EQ(repo.Model_Properties[i].PropName, expected[i].Name);
    EXPECT_EQ(repo.Model_Properties[i].PropValue, expected[i].Value);
  }
  // The third model has id 10 like the first, but its properties are kept apart because they are
  // filed by position.
  EXPECT_EQ(repo.Model_Properties[5].ModelIdx, 3);
  EXPECT_EQ(repo.Model_Properties[5].PropNo, 1);  // restarts per model

  ASSERT_EQ(repo.SubModel_Properties.size(), 2u);  // the sub-model's Model is passed over
  // Style is property 4 of its model, which is how its sub-properties are found again.
  EXPECT_EQ(repo.SubModel_Properties[0].PropNo, 4);
  EXPECT_EQ(repo.SubModel_Properties[0].PropName, "Color");
  EXPECT_EQ(repo.SubModel_Properties[0].PropValue, "3");
  EXPECT_EQ(repo.SubModel_Properties[1].PropName, "HelpScreen");
  EXPECT_EQ(repo.SubModel_Properties[1].PropValue, "44");  // obj, not val
}

TEST(ModelsReader, ReferencesResolveToTheFirstModelWithTheId) {
  ReaderFixture f;
  ReadModels(f.run.ReaderContext(), f.Parse(kModels).FirstChild());
  const Repository& repo = f.run.Repo;
  EXPECT_EQ(repo.ModelIdxFromReference(10, 0, false), 1);
  EXPECT_EQ(repo.ModelIdxFromReference(20, 0, false), 2);
  EXPECT_EQ(repo.ModelIdxFromReference(99, 0, false), 0);
  EXPECT_EQ(repo.ModelIdxFromReference(10, 2, false), 0);  // another component
  EXPECT_EQ(repo.ModelIdxFromReference(0, 0, false), 0);
  // Here the reference is returned as it is, although no model 99 exists and a component is given.
  EXPECT_EQ(repo.ModelIdxFromReference(99, 3, true), 99);  // export files name models directly
}

TEST(ModelsReader, SubPropertyLookupsGoThroughTheOwningProperty) {
  ReaderFixture f;
  ReadModels(f.run.ReaderContext(), f.Parse(kModels).FirstChild());
  const Repository& repo = f.run.Repo;
  EXPECT_EQ(repo.GetSubModelProperty(1, "Style", "Color"), "3");
  EXPECT_EQ(repo.GetSubModelProperty(1, "Style", "Missing"), "");
  // Color exists in this model, but under Style, so asking through Width finds nothing.
  EXPECT_EQ(repo.GetSubModelProperty(1, "Width", "Color"), "");
  EXPECT_EQ(repo.ModelProperty(3, "PICTURE"), "first");
}

TEST(ModelsReader, EmptyOrMissingListsAndAbortedRunsDoNotFail) {
  ReaderFixture f;
  ReadModels(f.run.ReaderContext(), xml::Node());
  // A missing list still leaves the empty entry 0, so positions start at 1 in any case.
  EXPECT_EQ(f.run.Repo.Models.size(), 1u);

  std::string many = "<Models>";
  for (int i = 1; i <= 250; ++i) many += "<Model id='" + std::to_string(i) + "'/>";
  many += "</Models>";
  f.run.RunAborted = true;  // checked every hundred models
  ReadModels(f.run.ReaderContext(), f.Parse(many));
  // The abort is noticed when the hundredth model is reached, before it is added: 99 models plus
  // the empty entry 0.
  EXPECT_EQ(f.run.Repo.Models.size(), 100u);
  EXPECT_EQ(f.run.Repo.Models[99].ModelId, 99);
}

TEST(ModelsReader, NonNumericAndOutOfRangeIdsBecomeZero) {
  ReaderFixture f;
  ReadModels(f.run.ReaderContext(),
             f.Parse("<Models><M id='x'/><M id='70000'/><M id='-1'/><M/></Models>"));
  // Such models still get their row, so the positions of the models after them do not shift.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(f.run.Repo.Models[i].ModelId, 0) << i;
}

}  // namespace
}  // namespace tavelin
