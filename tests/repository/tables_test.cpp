#include "repository/tables.h"

#include <gtest/gtest.h>

namespace tavelin {
namespace {

TEST(ColumnLetters, NamesVariablesLikeSpreadsheetColumnsWithoutLeadingA) {
  struct Case {
    int n;
    const char* letters;
  };
  const Case cases[] = {{1, "A"},    {26, "Z"},    {27, "BA"},    {52, "BZ"},    {53, "CA"},
                        {676, "ZZ"}, {677, "BAA"}, {1352, "BZZ"}, {1353, "CAA"}, {17576, "ZZZ"},
                        {0, ""},     {-3, ""},     {17577, ""}};
  for (const Case& c : cases) EXPECT_EQ(ColumnLetters(c.n), c.letters) << c.n;
}

TEST(ReferenceRules, ComponentNumbers) {
  struct Case {
    int comp;
    bool exportMode;
    int expected;
  };
  const Case cases[] = {{3, false, 3}, {0, false, 0}, {-1, false, 0}, {-2, false, 0},
                        {3, true, 3},  {-1, true, 0}, {-2, true, -2}};
  for (const Case& c : cases)
    EXPECT_EQ(Repository::ComponentNumber(c.comp, c.exportMode), c.expected)
        << c.comp << " " << c.exportMode;
}

TEST(RepositoryLifeCycle, InitProgramsEmptiesProgramTablesButKeepsProjectTables) {
  Repository repo;
  repo.StartRun();
  repo.Models.push_back({1, "FIELD_DATE", 5});
  repo.Programs.resize(3);
  repo.Programs[2].Name = "old";
  repo.Operation_Selects.push_back({});
  repo.Display_Items.push_back({});
  repo.Tasks.resize(4);
  repo.Reading.ProgramNo = 7;
  repo.Reading.TaskNo = 3;
  repo.InitPrograms();
  EXPECT_EQ(repo.Models.size(), 2u);
  EXPECT_EQ(repo.Programs.size(), 3u);
  EXPECT_EQ(repo.Programs[2].Name, "");
  EXPECT_TRUE(repo.Operation_Selects.empty());
  EXPECT_TRUE(repo.Display_Items.empty());
  EXPECT_EQ(repo.Tasks.size(), 1u);
  EXPECT_EQ(repo.Reading.ProgramNo, 7);
  EXPECT_EQ(repo.Reading.TaskNo, -1);
}

// Emptying the Programs table touches only the entries written since it was last emptied;
// what is read back must be as if every entry had been emptied.
TEST(ProgramTable, EmptiesAndListsOnlyWrittenEntries) {
  ProgramTable programs;
  programs.resize(6);
  programs[5].Name = "five";
  programs[2].ProgramNo = 2;
  programs[2].TaskProperties[0] = "7";
  programs[5].ProgramNo = 2;  // a second entry with the same number: the first wins
  EXPECT_EQ(programs.WrittenEntries(), (std::vector<std::size_t>{2, 5}));
  EXPECT_EQ(programs.FindProgramNo(2), 2);
  EXPECT_EQ(programs.FindProgramNo(3), -1);
  EXPECT_EQ(programs.FindProgramNo(0), 0);

  programs.EmptyWrittenEntries();
  EXPECT_EQ(programs.size(), 6u);
  EXPECT_TRUE(programs.WrittenEntries().empty());
  for (const TProgram& p : programs) {
    EXPECT_EQ(p.ProgramNo, 0);
    EXPECT_EQ(p.Name, "");
    EXPECT_EQ(p.TaskProperties[0], "");
  }
  EXPECT_EQ(programs.FindProgramNo(2), -1);

  // Entries cut off by a shrink are forgotten; grown entries are empty.
  programs[4].Name = "four";
  programs.resize(3);
  programs.resize(6);
  EXPECT_TRUE(programs.WrittenEntries().empty());
  EXPECT_EQ(programs[4].Name, "");
  programs.emplace_back().Name = "last";
  EXPECT_EQ(programs.WrittenEntries(), (std::vector<std::size_t>{4, 6}));
}

// The lookups keep "first match in table order" through their indexes, also when rows are
// appended, removed or have a key edited between calls.
TEST(RepositoryIndexes, FollowAppendsRemovalsAndKeyEdits) {
  Repository repo;
  repo.StartRun();
  auto select = [](int task, int field, const char* letter) {
    TOperation_Select s;
    s.ProgramNo = 1;
    s.TaskNo = static_cast<uint16_t>(task);
    s.FieldID = static_cast<uint16_t>(field);
    s.VarLetter = letter;
    return s;
  };
  repo.Operation_Selects = {select(0, 5, "A"), select(0, 5, "B")};
  EXPECT_EQ(repo.GetVariableAAFromFieldID_NonIndexed(1, 0, 5), "A");
  EXPECT_EQ(repo.GetVariableAAFromFieldID_NonIndexed(1, 1, 5), "");

  repo.Operation_Selects.push_back(select(1, 5, "C"));
  EXPECT_EQ(repo.GetVariableAAFromFieldID_NonIndexed(1, 1, 5), "C");

  repo.Operation_Selects[0].FieldID = 6;  // a key edit
  EXPECT_EQ(repo.GetVariableAAFromFieldID_NonIndexed(1, 0, 5), "B");
  EXPECT_EQ(repo.GetVariableAAFromFieldID_NonIndexed(1, 0, 6), "A");

  repo.Operation_Selects.erase(repo.Operation_Selects.begin());
  EXPECT_EQ(repo.GetVariableAAFromFieldID_NonIndexed(1, 0, 6), "");
  EXPECT_EQ(repo.GetVariableAAFromFieldID_NonIndexed(1, 0, 5), "B");

  repo.Operation_Selects[0].VarLetter = "Q";  // not a key: read live
  EXPECT_EQ(repo.GetVariableAAFromFieldID_NonIndexed(1, 0, 5), "Q");

  Repository copy = repo;  // a copy answers from its own rows
  copy.Operation_Selects[0].VarLetter = "R";
  EXPECT_EQ(copy.GetVariableAAFromFieldID_NonIndexed(1, 0, 5), "R");
  EXPECT_EQ(repo.GetVariableAAFromFieldID_NonIndexed(1, 0, 5), "Q");
}

}  // namespace
}  // namespace tavelin
