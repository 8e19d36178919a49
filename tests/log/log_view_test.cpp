/*
 * Drives the log view through its selectors and checks the tree it builds. The view works on the
 * caller's log and status lists: each accepted selector call filters them by change, conversion
 * state or program range and builds the nodes anew, as a flat list, as groups by task or change,
 * or as program status. It also writes the node numbers back into the rows. Typed range texts wait
 * for the next build, so tests set them before calling a selector or the refresh.
 */
#include "log/log_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/log_fixture.h"

using namespace tavelin;
using tavelin::testing::LogEntry;
using tavelin::testing::SampleLog;
using tavelin::testing::SampleStatus;
using tavelin::testing::StatusRow;

namespace {

// The texts of every node in tree order (depth first), one column, with their depth.
std::vector<std::string> outline(const LogView& view) {
  std::vector<std::string> lines;
  // A std::function, because a lambda held in auto cannot call itself by name. Children holds
  // indexes into Nodes(), not positions among siblings.
  std::function<void(int, int)> walk = [&](int node, int depth) {
    lines.push_back(std::string(depth * 2, ' ') + view.LogTVGetText(node, 0));
    for (int child : view.Nodes()[node].Children) walk(child, depth + 1);
  };
  for (int node : view.TopLevelNodes()) walk(node, 0);
  return lines;
}

// Top-level nodes are the rows in the list and status views, but just the headings in a grouped
// view.
std::vector<std::string> column(const LogView& view, int c) {
  std::vector<std::string> texts;
  for (int node : view.TopLevelNodes()) texts.push_back(view.LogTVGetText(node, c));
  return texts;
}

std::vector<std::string> titles(const LogView& view) {
  std::vector<std::string> out;
  for (const LogColumn& c : view.Columns()) out.push_back(c.Title);
  return out;
}

// The lists are declared before the view because members are initialised in that order and the
// view is built on them. Each test gets a new fixture, so node numbers written into the rows or
// entries added by one test do not reach another.
class LogViewTest : public ::testing::Test {
 protected:
  LogEntryList log = SampleLog();
  std::vector<TLogData_ViewBy> status = SampleStatus();
  LogView view{log, status};
};

// Constructing the view does not build the tree: there are no nodes yet although the sample log
// has five entries.
TEST_F(LogViewTest, StartsAsAnEmptyListWithTaskAndChangeColumns) {
  EXPECT_EQ(view.LogViewMode(), kLogViewList);
  EXPECT_EQ(view.Shape(), LogTreeShape::List);
  EXPECT_EQ(titles(view), (std::vector<std::string>{"Task", "Change"}));
  EXPECT_TRUE(view.Nodes().empty());
  EXPECT_EQ(view.ViewRangeIndex(), 0);
  EXPECT_EQ(view.GroupByRangeIndex(), 0);
  EXPECT_EQ(view.ChangeRangeIndex(), 0);
}

TEST_F(LogViewTest, ListFiltersByChangeAndProgramRange) {
  struct Case {
    int change;
    std::string from, to;
    std::vector<std::string> tasks;
  };
  // The range compares program numbers, so 3 to 3 includes task 3.1. A limit that is 0, empty or
  // not a number counts as no limit: 0 to 0 shows the whole log, and 3 to empty shows everything
  // from 3 up. A reversed range such as 4 to 3 is not swapped and matches nothing.
  const std::vector<Case> cases = {
      {0, "3", "3", {"3  Kunden", "3  Kunden", "3.1  Kunden Übersicht"}},
      {0,
       "0",
       "0",
       {"1  Main", "3  Kunden", "3  Kunden", "3.1  Kunden Übersicht", "4.2  顧客マスター"}},
      {0,
       "",
       "abc",
       {"1  Main", "3  Kunden", "3  Kunden", "3.1  Kunden Übersicht", "4.2  顧客マスター"}},
      {0, "3", "", {"3  Kunden", "3  Kunden", "3.1  Kunden Übersicht", "4.2  顧客マスター"}},
      {0, "-2", "1", {"1  Main"}},
      {0, "4", "3", {}},
      {6, "", "", {"3  Kunden", "4.2  顧客マスター"}},
      {6, "4", "9", {"4.2  顧客マスター"}},
      {9, "", "", {}},
      {21, "", "", {}},
  };
  for (const Case& c : cases) {
    view.SetRangeTexts(c.from, c.to);
    // This call does the filtering; the texts set just before have no effect until it runs.
    ASSERT_TRUE(view.cbChangeRangeChange(c.change));
    EXPECT_EQ(view.LogViewMode(), kLogViewList);
    EXPECT_EQ(column(view, 0), c.tasks)
        << "change " << c.change << " range " << c.from << ".." << c.to;
  }
}

TEST_F(LogViewTest, ChangeNineShowsOnlyTheTaskColumnAndNoRows) {
  view.cbChangeRangeChange(9);
  EXPECT_EQ(titles(view), std::vector<std::string>{"Task"});
  EXPECT_TRUE(view.Nodes().empty());
}

TEST(LogViewColumns, EachChangeHasItsColumnsAndCellTexts) {
  // One entry with a different value in each field a cell can show, so a column reading the wrong
  // field is noticed. Its code stays 0 throughout the table, because the columns follow the change
  // passed in and not the entry's own code.
  TLogData e = LogEntry(0, 3, 1, "3.1", "Kunden", "   the details");
  e.FormNumber = 2;
  e.Variable = "B";
  e.OldControlName = "old";
  e.NewControlName = "new";
  e.ExpressionNumber = 14;
  e.ExpressionText = "Level()='RM'";
  e.UnreachableOperationNumber = 6;
  e.UnreachableOperationName = "Update";
  e.EventNumber = 5;
  e.EventName = "gZoom";
  e.RemovedOperationNumber = 8;
  e.RemovedOperationName = "Remark";
  e.HandlerDescription = "Control Suffix";
  e.MovedOperationNumber = 9;
  e.MovedOperationName = "Call";
  struct Case {
    int change;
    std::vector<std::pair<std::string, int>> columns;  // after "Task"
    std::vector<std::string> texts;                    // after "Task"
  };
  // Several changes share a source: 8 and 11 show the removed operation, 12 and 14 the moved one,
  // and 15, 16, 18 and 20 the plain details. The single wide column is 608, except for change 20
  // with 300.
  const std::vector<Case> cases = {
      {0, {{"Change", 608}}, {"   the details"}},  // code 0 has no catalogue message
      {3, {{"Form#", 50}, {"Variable", 100}, {"New ControlName", 100}}, {"2", "B", "new"}},
      {4,
       {{"Form#", 50}, {"Variable", 100}, {"Old ControlName", 100}, {"New ControlName", 100}},
       {"2", "B", "old", "new"}},
      {5, {{"Expression", 608}}, {"#14: Level()='RM'"}},
      {6, {{"Operation", 608}}, {"#6: Update"}},
      {7, {{"Event", 608}}, {"Event #5: gZoom"}},
      {8, {{"Operation", 608}}, {"#8: Remark"}},
      {10, {{"Handler", 608}}, {"Control Suffix"}},
      {11, {{"Operation", 608}}, {"#8: Remark"}},
      {12, {{"Action", 608}}, {"#9: Call"}},
      {14, {{"Action", 608}}, {"#9: Call"}},
      {15, {{"Action", 608}}, {"   the details"}},
      {16, {{"Logic unit", 608}}, {"   the details"}},
      {18, {{"Variable", 608}}, {"   the details"}},
      {20, {{"Details", 300}}, {"   the details"}},
      {21, {{"Form#", 50}, {"Variable", 100}, {"New ControlName", 100}}, {"2", "B", "new"}},
  };
  for (const Case& c : cases) {
    std::vector<LogColumn> columns = ListColumnsForChange(c.change);
    // One more than the table lists, for the leading Task column.
    ASSERT_EQ(columns.size(), c.columns.size() + 1) << "change " << c.change;
    EXPECT_EQ(columns[0].Title, "Task");
    EXPECT_EQ(columns[0].Width, 140);
    for (std::size_t i = 0; i < c.columns.size(); ++i) {
      EXPECT_EQ(columns[i + 1].Title, c.columns[i].first) << "change " << c.change;
      EXPECT_EQ(columns[i + 1].Width, c.columns[i].second) << "change " << c.change;
    }
    EXPECT_EQ(ListCellText(e, c.change, 0), "3.1  Kunden");
    for (std::size_t i = 0; i < c.texts.size(); ++i)
      EXPECT_EQ(ListCellText(e, c.change, static_cast<int>(i) + 1), c.texts[i])
          << "change " << c.change;
    // A column past the last one gives an empty text rather than an error.
    EXPECT_EQ(ListCellText(e, c.change, static_cast<int>(c.texts.size()) + 1), "");
  }
  // Form number 0 stands for no form, so the cell stays empty instead of showing "0".
  e.FormNumber = 0;
  EXPECT_EQ(ListCellText(e, 3, 1), "");
  // Change 1 falls back to message plus details, and the message comes from the entry's code. The
  // three leading spaces of the details are what separates the two.
  e.ChangeCode = kNewHandlerCreated;
  EXPECT_EQ(ListCellText(e, 1, 1), "New Handler created   the details");
}

TEST_F(LogViewTest, ListCellsFollowTheChangeSelector) {
  view.cbChangeRangeChange(6);
  EXPECT_EQ(titles(view), (std::vector<std::string>{"Task", "Operation"}));
  EXPECT_EQ(column(view, 1), (std::vector<std::string>{"#12: Update", "#3: Block"}));
  view.cbChangeRangeChange(0);
  // Index 1 is the second row of the full list, since change 0 lifts the filter again.
  EXPECT_EQ(column(view, 1)[1], "New Handler created:   Control Verification on ctlA");
}

TEST_F(LogViewTest, GroupingByTasksPutsChangesUnderOneHeadingPerTask) {
  view.cbGroupByRangeChange(kLogViewByTasks);
  EXPECT_EQ(view.LogViewMode(), kLogViewByTasks);
  EXPECT_EQ(view.Shape(), LogTreeShape::Outline);
  EXPECT_TRUE(view.Columns().empty());
  EXPECT_EQ(outline(view),
            (std::vector<std::string>{
                "1  Main",
                "  A Global Zoom event has been created in the Main Program   Event #5: gZoom",
                "3  Kunden",
                "  New Handler created:   Control Verification on ctlA",
                "  Unreachable operation was removed   Operation #12:   Update",
                "3.1  Kunden Übersicht",
                "  New Control name   Form #1:  Variable: B  New name: ctlB",
                "4.2  顧客マスター",
                "  Unreachable operation was removed   Operation #3:   Block",
            }));
  // TopLevelNodes gives indexes into Nodes(), so the heading's children have to be looked up
  // there.
  int heading = view.TopLevelNodes()[1];
  EXPECT_EQ(view.NodeLevel(heading), 0);
  EXPECT_EQ(view.NodeLevel(view.Nodes()[heading].Children[0]), 1);
  EXPECT_EQ(view.LogTVGetText(heading, 3), "3  Kunden");  // the same text in any column
  for (const LogTreeNode& node : view.Nodes()) EXPECT_FALSE(node.Expanded);
}

TEST_F(LogViewTest, TaskGroupingFiltersAndRepeatsAHeadingForASeparatedTask) {
  // Added after the view was built on the list; the next build must pick it up.
  log.push_back(LogEntry(10, 3, 0, "3", "Kunden", ":   Record Prefix"));
  view.SetRangeTexts("3", "3");
  view.cbChangeRangeChange(10);
  view.cbGroupByRangeChange(kLogViewByTasks);
  // The two entries of task 3 are apart in the log, but the filter removes everything between
  // them, so they come under one heading.
  EXPECT_EQ(outline(view), (std::vector<std::string>{
                               "3  Kunden",
                               "  New Handler created:   Control Verification on ctlA",
                               "  New Handler created:   Record Prefix",
                           }));
  view.SetRangeTexts("", "");
  view.cbChangeRangeChange(0);
  std::vector<std::string> headings;
  for (const auto& row : view.TaskGroupRows())
    if (row.Level == 0) headings.push_back(row.Text);
  // Without the filter, 3.1 and 4.2 stand between the entries of task 3, so its heading appears
  // again at the end. A heading starts whenever the task differs from that of the previous shown
  // entry; tasks are not collected across the log.
  EXPECT_EQ(headings, (std::vector<std::string>{"1  Main", "3  Kunden", "3.1  Kunden Übersicht",
                                                "4.2  顧客マスター", "3  Kunden"}));
}

TEST_F(LogViewTest, GroupingByChangesHeadsEachShownCodeOnceInCodeOrder) {
  view.cbGroupByRangeChange(kLogViewByChanges);
  // Under one heading the rows keep their log order. Task and details are joined by " :: " and the
  // details keep their own lead-in, which is why one row reads ":: :" and others have four spaces.
  EXPECT_EQ(outline(view),
            (std::vector<std::string>{
                "New Control name",
                "  3.1  Kunden Übersicht ::    Form #1:  Variable: B  New name: ctlB",
                "Unreachable operation was removed",
                "  3  Kunden ::    Operation #12:   Update",
                "  4.2  顧客マスター ::    Operation #3:   Block",
                "A Global Zoom event has been created in the Main Program",
                "  1  Main ::    Event #5: gZoom",
                "New Handler created",
                "  3  Kunden :: :   Control Verification on ctlA",
            }));
  // The change selector keeps the grouping mode and narrows the tree to the one code.
  view.cbChangeRangeChange(6);
  EXPECT_EQ(outline(view), (std::vector<std::string>{
                               "Unreachable operation was removed",
                               "  3  Kunden ::    Operation #12:   Update",
                               "  4.2  顧客マスター ::    Operation #3:   Block",
                           }));
  // No log entry belongs to a program from 5 up, and a code without shown entries gets no heading,
  // so the tree is empty.
  view.SetRangeTexts("5", "");
  view.RefreshLogImageClick();
  EXPECT_TRUE(view.ChangeGroupRows().empty());
  EXPECT_TRUE(view.Nodes().empty());
}

TEST_F(LogViewTest, StatusViewFiltersByConversionAndRange) {
  struct Case {
    int show;
    std::string from, to;
    std::vector<std::string> programs;
  };
  // Both filters apply together: of the non-converted programs 2 and 5, a range starting at 3
  // leaves 5.
  const std::vector<Case> cases = {
      {kViewShowAll, "", "", {"1 Main", "2 Artikel", "3 Kunden", "4 顧客マスター", "5 Leer"}},
      {kViewShowConverted, "", "", {"1 Main", "3 Kunden", "4 顧客マスター"}},
      {kViewShowNonConverted, "", "", {"2 Artikel", "5 Leer"}},
      {kViewShowNonConverted, "3", "", {"5 Leer"}},
      {kViewShowAll, "2", "3", {"2 Artikel", "3 Kunden"}},
  };
  for (const Case& c : cases) {
    view.SetRangeTexts(c.from, c.to);
    ASSERT_TRUE(view.cbViewRangeChange(c.show));
    EXPECT_EQ(view.LogViewMode(), kLogViewStatus);
    EXPECT_EQ(column(view, 0), c.programs) << "show " << c.show;
  }
  // Clears the range of the last case, which would otherwise still hide program 5.
  view.SetRangeTexts("", "");
  view.cbViewRangeChange(kViewShowNonConverted);
  EXPECT_EQ(column(view, 1), (std::vector<std::string>{"No changes", "No changes"}));
  ASSERT_EQ(view.Columns().size(), 2u);
  EXPECT_EQ(view.Columns()[0].Title, "Task");
  EXPECT_EQ(view.Columns()[0].Width, 140);
  EXPECT_EQ(view.Columns()[1].Title, "Status");
  EXPECT_EQ(view.Columns()[1].Width, 639);
}

TEST_F(LogViewTest, GroupByResetsTheViewSelectorWithoutAStatusBuild) {
  view.cbViewRangeChange(kViewShowConverted);
  // Choosing a grouping sets the "View" selector back to "Show All", yet that reset must not bring
  // the status view back.
  view.cbGroupByRangeChange(kLogViewByTasks);
  EXPECT_EQ(view.LogViewMode(), kLogViewByTasks);
  EXPECT_EQ(view.ViewRangeIndex(), kViewShowAll);
  EXPECT_EQ(view.TopLevelNodes().size(), 4u);  // the task headings, not status rows
  view.cbViewRangeChange(kViewShowConverted);
  // The change selector leaves the status view as well and returns to the grouping chosen before.
  view.cbChangeRangeChange(6);
  EXPECT_EQ(view.LogViewMode(), kLogViewByTasks);  // the "Group by" selector's mode
  EXPECT_EQ(view.ViewRangeIndex(), kViewShowAll);
}

TEST_F(LogViewTest, TypedRangeWaitsForRefreshOrASelector) {
  view.cbGroupByRangeChange(kLogViewList);
  ASSERT_EQ(view.Nodes().size(), 5u);
  view.SetRangeTexts("3", "3");
  // The old five rows stay until the refresh below applies the new range.
  EXPECT_EQ(view.Nodes().size(), 5u);
  view.RefreshLogImageClick();
  EXPECT_EQ(view.Nodes().size(), 3u);
  view.SetRangeTexts("4", "4");
  view.cbViewRangeChange(kViewShowAll);
  EXPECT_EQ(column(view, 0), std::vector<std::string>{"4 顧客マスター"});
}

TEST_F(LogViewTest, RunResultShowsStatusWithTheCurrentViewFilter) {
  view.cbViewRangeChange(kViewShowNonConverted);
  view.cbGroupByRangeChange(kLogViewByChanges);  // resets "View" to "Show All"
  view.ShowRunResult();
  EXPECT_EQ(view.LogViewMode(), kLogViewStatus);
  // All five programs, since the earlier filter for non-converted ones was dropped by the
  // grouping.
  EXPECT_EQ(view.Nodes().size(), 5u);
}

TEST_F(LogViewTest, RowsRememberTheNodeThatShowsThem) {
  view.cbChangeRangeChange(6);
  // TreeNode is the row's index in the current tree. Entries 2 and 4 are the two with change 6 and
  // become nodes 0 and 1; an entry filtered out holds -1.
  EXPECT_EQ(log[2].TreeNode, 0);
  EXPECT_EQ(log[4].TreeNode, 1);
  EXPECT_EQ(log[0].TreeNode, -1);
  view.cbViewRangeChange(kViewShowAll);
  // Switching views has to clear the numbers of the rows no longer shown, or they would point at
  // nodes that now belong to other rows.
  EXPECT_EQ(log[2].TreeNode, -1);
  EXPECT_EQ(status[4].TreeNode, 4);
  view.cbGroupByRangeChange(kLogViewByTasks);
  EXPECT_EQ(status[4].TreeNode, -1);
  // In a grouped view, headings and entries are numbered together, so row i is node i.
  for (std::size_t i = 0; i < view.TaskGroupRows().size(); ++i)
    EXPECT_EQ(view.TaskGroupRows()[i].TreeNode, static_cast<int>(i));
}

TEST(LogViewMenus, PopupMenuDependsOnModeAndRows) {
  LogEntryList log;
  std::vector<TLogData_ViewBy> status = {StatusRow(1, "Main", false)};
  LogView view(log, status);
  view.cbGroupByRangeChange(kLogViewByTasks);
  EXPECT_TRUE(view.Nodes().empty());
  EXPECT_EQ(view.LogTVMouseUp(), LogPopupMenu::None);
  view.cbViewRangeChange(kViewShowAll);
  EXPECT_EQ(view.LogTVMouseUp(), LogPopupMenu::None);  // the status view asks the log

  log.push_back(LogEntry(6, 1, 0, "1", "Main", " x"));
  // Nothing was rebuilt since the entry was added, so the menu looks at the log at the moment of
  // the click, not at the nodes on display.
  EXPECT_EQ(view.LogTVMouseUp(), LogPopupMenu::PopupMenu2);
  view.cbGroupByRangeChange(kLogViewList);
  EXPECT_EQ(view.LogTVMouseUp(), LogPopupMenu::PopupMenu2);
  view.cbGroupByRangeChange(kLogViewByChanges);
  EXPECT_EQ(view.LogTVMouseUp(), LogPopupMenu::PopupMenu1);
  view.cbChangeRangeChange(5);
  // The log still has an entry, but none with change 5. Grouped by changes, the menu therefore
  // depends on the filtered rows and not on the log.
  EXPECT_EQ(view.LogTVMouseUp(), LogPopupMenu::None);
}

TEST_F(LogViewTest, ExpandAndCollapseAll) {
  view.cbGroupByRangeChange(kLogViewByTasks);
  view.Expandall1Click();
  // Expanding marks just the nodes that have children; the entries below the headings stay
  // unmarked.
  for (const LogTreeNode& node : view.Nodes()) EXPECT_EQ(node.Expanded, !node.Children.empty());
  view.Collapseall1Click();
  for (const LogTreeNode& node : view.Nodes()) EXPECT_FALSE(node.Expanded);
}

TEST_F(LogViewTest, SelectorsIgnoreIndexesTheyDoNotHave) {
  view.cbChangeRangeChange(6);
  // One past the last item: changes run from 0 to 21, the other two selectors from 0 to 2. A
  // refused index returns false and leaves selection, mode and nodes as they were.
  EXPECT_FALSE(view.cbChangeRangeChange(22));
  EXPECT_FALSE(view.cbChangeRangeChange(-1));
  EXPECT_FALSE(view.cbGroupByRangeChange(3));
  EXPECT_FALSE(view.cbViewRangeChange(3));
  EXPECT_EQ(view.ChangeRangeIndex(), 6);
  EXPECT_EQ(view.LogViewMode(), kLogViewList);
  EXPECT_EQ(view.Nodes().size(), 2u);
  // Two nodes exist, so 2 is the first index past the end; it gives an empty text, as -1 does.
  EXPECT_EQ(view.LogTVGetText(2, 0), "");
  EXPECT_EQ(view.LogTVGetText(-1, 0), "");
}

TEST(LogViewSelectors, ItemsAreTranslatedAndChangeIndexesAreCodes) {
  // The added brackets show that each checked item went through the translation.
  auto translate = [](const std::string& text) { return "<" + text + ">"; };
  std::vector<std::string> changes = PopulateChangeList(translate);
  // An item's position is its change code, so items cannot be reordered or left out without
  // changing which entries a selection shows.
  ASSERT_EQ(changes.size(), 22u);
  EXPECT_EQ(changes[0], "<* Select a Change *>");
  EXPECT_EQ(changes[6], "<Unreachable operation was removed>");
  EXPECT_EQ(changes[21], "<New Generic Control Name>");
  EXPECT_EQ(ViewRangeItems(translate),
            (std::vector<std::string>{"<Show All>", "<Show Converted tasks>",
                                      "<Show non-converted programs>"}));
  // Without a translation function the texts are returned unchanged.
  EXPECT_EQ(GroupByRangeItems(nullptr),
            (std::vector<std::string>{"No group - Show List", "Tasks", "Changes"}));
}

}  // namespace
