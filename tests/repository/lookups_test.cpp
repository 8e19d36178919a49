/*
 * Checks lookups that answer from filled tables, plus two helpers that work on XML elements. The
 * fixture writes the table rows by hand, so no reader is involved and odd rows such as duplicates
 * can be set up directly. What the tests share is the answer for something that is not there: an
 * empty text, 0 or -1, and no failure, also for numbers outside a table.
 */
#include "repository/lookups.h"

#include <gtest/gtest.h>

#include "repository/tables.h"
#include "xml/document.h"

namespace tavelin {
namespace {

struct LookupsTest : ::testing::Test {
  Repository repo;
  void SetUp() override {
    repo.StartRun();
    // Models and Programs are addressed by position, so model 1 must be entry 1, and the unused
    // entries before it have to exist.
    repo.Models = {{},
                   {1, "FIELD_LOGICAL", 10},
                   {2, "FIELD_DATE", 11},
                   {3, "FIELD_TIME", 12},
                   {4, "FIELD_ALPHA", 13}};
    repo.Model_Properties = {{1, 1, "PICTURE", ""},
                             {1, 2, "Picture", "lower"},
                             {2, 1, "PICTURE", "DD.MM"},
                             {4, 1, "ControlName", "first"},
                             {4, 2, "ControlName", "second"}};
    repo.Programs.resize(3);
    repo.Programs[2].ProgramNo = 2;
    repo.Programs[2].Name = "Orders";
    repo.Programs[2].DisplayForm = 1;
    repo.Tasks.resize(3);
    repo.Tasks[1] = {2, 0, 1, 1, "Lines", 0, 0, {}, 0};
    repo.Tasks[2] = {2, 0, 2, 2, "Other", 0, 3, {}, 0};
    repo.Displays = {{2, 0, 1, 0}, {2, 0, 2, 0}, {2, 0, 3, 5}, {2, 2, 1, 0}, {2, 2, 1, 1}};
    repo.Expressions = {{2, 0, 1, "A+1"}, {2, 0, 1, "duplicate"}};
  }
};

TEST_F(LookupsTest, ModelPropertyFallsBackToTheDefaultPictureOnlyForPICTURE) {
  // A stored value wins if it is not empty; otherwise the model's attribute decides the default.
  // The fallback needs the exact name PICTURE: model 3 gives HH:MM:SS for it, but nothing for
  // Picture.
  EXPECT_EQ(repo.ModelProperty(1, "PICTURE"), "5");  // empty value: the default
  EXPECT_EQ(repo.ModelProperty(1, "Picture"), "lower");
  EXPECT_EQ(repo.ModelProperty(2, "PICTURE"), "DD.MM");
  EXPECT_EQ(repo.ModelProperty(3, "PICTURE"), "HH:MM:SS");
  EXPECT_EQ(repo.ModelProperty(3, "Picture"), "");
  EXPECT_EQ(repo.ModelProperty(4, "PICTURE"), "");
  EXPECT_EQ(repo.ModelProperty(4, "ControlName"), "first");
  EXPECT_EQ(repo.GetModelDefaultPicture(0), "");
  EXPECT_EQ(repo.GetModelDefaultPicture(-1), "");
  EXPECT_EQ(repo.GetModelDefaultPicture(5), "");
  EXPECT_EQ(repo.GetModelDefaultPicture(2), "##/##/####");
}

TEST_F(LookupsTest, TaskNames) {
  // Task 0 takes its name from the program, the others from their row in Tasks.
  EXPECT_EQ(repo.myGetTaskName(2, 0), "Orders");
  EXPECT_EQ(repo.myGetTaskName(2, 1), "Lines");
  EXPECT_EQ(repo.myGetTaskName(2, 9), "");
  EXPECT_EQ(repo.myGetTaskName(1, 0), "");
  EXPECT_EQ(repo.myGetTaskName(7, 0), "");  // outside Programs
  EXPECT_EQ(repo.myGetTaskName(-1, 0), "");
}

TEST_F(LookupsTest, Expressions) {
  EXPECT_EQ(repo.myGetExpression(2, 0, 1), "A+1");  // the first of duplicates
  EXPECT_EQ(repo.myGetExpression(2, 0, 0), "");
  EXPECT_EQ(repo.myGetExpression(2, 0, -1), "");
  EXPECT_EQ(repo.myGetExpression(2, 1, 1), "");
}

TEST_F(LookupsTest, FormsAndMultiFormTasks) {
  EXPECT_EQ(repo.GetFormClass(2, 0, 3), 5);
  // Class 0 is a real class, so a missing form needs -1.
  EXPECT_EQ(repo.GetFormClass(2, 1, 1), -1);  // a task without forms
  EXPECT_TRUE(repo.IsMultiFormTask(2, 0));
  EXPECT_FALSE(repo.IsMultiFormTask(2, 2));  // only one form of class 0
  repo.Programs[2].DisplayForm = 0;
  EXPECT_FALSE(repo.IsMultiFormTask(2, 0));  // DISPLAY 0: never, whatever the forms
  EXPECT_FALSE(repo.IsMultiFormTask(2, 1));
}

TEST(ElementLookups, GetLastExpressionIdAndGetNodeValue) {
  auto doc = xml::Document::Parse(
      "<r><Expressions><Expression id='4'/><Expression id='x'/><E id='9'/><Expression/>"
      "</Expressions><Empty/><v val='' valUnicode='' Exp='3' obj='4'/><w/></r>");
  xml::Node root = doc->Root();
  // The element name does not matter, and children with a missing or non-numeric id are passed
  // over.
  EXPECT_EQ(GetLastExpressionId(root.Child(0)), 9);
  EXPECT_EQ(GetLastExpressionId(root.Child(1)), 0);
  EXPECT_EQ(GetLastExpressionId(xml::Node()), 0);
  // Empty val and valUnicode are skipped, and Exp is taken before obj.
  EXPECT_EQ(GetNodeValue(root.Child(2)), "3");
  EXPECT_EQ(GetNodeValue(root.Child(3)), "");
  EXPECT_EQ(GetNodeValue(xml::Node()), "");
}

}  // namespace
}  // namespace tavelin
