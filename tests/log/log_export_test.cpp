/*
 * Exports conversion logs to a spreadsheet file and reads the file back to check its cells. The
 * fixture ties a sample log and status list to a view; a test sets the view's range, change filter
 * or grouping, exports, and compares rows and columns counted from 1, with data starting in row 2.
 * A full export ignores the view's settings, while the other kind follows them. ExportLog returns
 * the outcome, and ExportLogAndReport also shows a message, which the recording UI captures.
 */
#include "log/log_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log/log_fixture.h"
#include "log/recording_ui.h"
#include "xls/temp_dir.h"
#include "xls/xlrd_reader.h"

using namespace tavelin;
using tavelin::testing::LogEntry;
using tavelin::testing::ReadWithXlrd;
using tavelin::testing::RecordingUi;
using tavelin::testing::SampleLog;
using tavelin::testing::SampleStatus;
using tavelin::testing::StatusRow;
using tavelin::testing::TempDir;
using tavelin::testing::XlrdSheet;

namespace {

using Cells = std::map<std::pair<int, int>, std::string>;

XlrdSheet readLogSheet(const std::filesystem::path& file) {
  auto sheets = ReadWithXlrd(file);
  EXPECT_EQ(sheets.size(), 1u);
  // EXPECT_EQ doesn't stop the function, so this guards the access to sheets[0] below; the caller
  // then gets an empty sheet.
  if (sheets.empty()) return {};
  EXPECT_EQ(sheets[0].Name, "Conversion Log");
  // A filtered export can be saved without cells, and then the font is not checked.
  if (!sheets[0].Cells.empty()) {
    EXPECT_EQ(sheets[0].FontHeights, std::vector<int>{160});
  }
  return sheets[0];
}

// Member order matters: view is built from log and status, and file from dir, so those must be
// declared first. The view reads the fixture's own log, which lets tests replace or refill log
// after construction and still export the new entries.
class LogExportTest : public ::testing::Test {
 protected:
  TempDir dir;
  LogEntryList log = SampleLog();
  std::vector<TLogData_ViewBy> status = SampleStatus();
  LogView view{log, status};
  std::filesystem::path file = dir / "log.xls";
};

// A heading row is written where the task changes and each change gets a row below it: two
// headings and six changes fill rows 2 to 9. A change cell joins the text for its code with the
// entry's details, so code 1 with empty details gives just the fixed text. Without a translator
// the message stays as it is.
TEST_F(LogExportTest, FullExportPutsTaskHeadingsInAAndTheirChangesInB) {
  log = {LogEntry(10, 2, 0, "2", "Aufträge", ":   Control Verification on ctlA"),
         LogEntry(6, 2, 0, "2", "Aufträge", "   Operation #4:   Update"),
         LogEntry(13, 2, 0, "2", "Aufträge", "   Operation #5:   Call"),
         LogEntry(3, 2, 1, "2.1", "受注明細", "   Form #1:  Variable: C  New name: ctlC"),
         LogEntry(16, 2, 1, "2.1", "受注明細", "   Control Prefix on ctlC"),
         LogEntry(1, 2, 1, "2.1", "受注明細", "")};
  RecordingUi ui;
  ExportLogAndReport(view, file, true, ui, nullptr);
  EXPECT_EQ(ui.Messages, std::vector<std::string>{"Done."});

  XlrdSheet sheet = readLogSheet(file);
  EXPECT_EQ(sheet.RowCount, 9);
  EXPECT_EQ(sheet.Cells,
            (Cells{{{2, 1}, "2  Aufträge"},
                   {{3, 2}, "New Handler created:   Control Verification on ctlA"},
                   {{4, 2}, "Unreachable operation was removed   Operation #4:   Update"},
                   {{5, 2}, "Operation has been moved to Control Prefix   Operation #5:   Call"},
                   {{6, 1}, "2.1  受注明細"},
                   {{7, 2}, "New Control name   Form #1:  Variable: C  New name: ctlC"},
                   {{8, 2}, "Empty Logic unit has been removed   Control Prefix on ctlC"},
                   {{9, 2}, "Undefined Error."}}));
}

// Under these filters the view would show a single entry, the removal in program 4. The full
// export still writes all nine lines.
TEST_F(LogExportTest, FullExportIgnoresTheViewsFilters) {
  view.SetRangeTexts("4", "4");
  view.cbChangeRangeChange(6);
  ASSERT_EQ(ExportLog(view, file, true).Result, LogExportResult::Saved);
  XlrdSheet sheet = readLogSheet(file);
  EXPECT_EQ(sheet.RowCount, 10);  // four headings and five changes from row 2
  EXPECT_EQ(sheet.At(2, 1), "1  Main");
  EXPECT_EQ(sheet.At(10, 2), "Unreachable operation was removed   Operation #3:   Block");
}

// Unlike the full export there are no heading rows: the task goes in column A and its change
// beside it in B. Change 0 means any kind, and an empty bound leaves that side open. The range 6
// to 9 matches no program, yet the file is saved, only without cells.
TEST_F(LogExportTest, ListExportWritesTaskAndChangeInOneRow) {
  struct Case {
    std::string from, to;
    int change;
    Cells cells;
  };
  const std::vector<Case> cases = {
      {"3",
       "3",
       6,
       {{{2, 1}, "3  Kunden"},
        {{2, 2}, "Unreachable operation was removed   Operation #12:   Update"}}},
      {"4",
       "",
       0,
       {{{2, 1}, "4.2  顧客マスター"},
        {{2, 2}, "Unreachable operation was removed   Operation #3:   Block"}}},
      {"",
       "1",
       0,
       {{{2, 1}, "1  Main"},
        {{2, 2}, "A Global Zoom event has been created in the Main Program   Event #5: gZoom"}}},
      {"6", "9", 0, {}},
  };
  for (const Case& c : cases) {
    view.SetRangeTexts(c.from, c.to);
    view.cbChangeRangeChange(c.change);
    // Removes the previous case's file so that an export that wrote nothing can't pass on old
    // cells.
    std::filesystem::remove(file);
    ASSERT_EQ(ExportLog(view, file, false).Result, LogExportResult::Saved);
    EXPECT_EQ(readLogSheet(file).Cells, c.cells)
        << c.from << ".." << c.to << " change " << c.change;
  }
}

// The view treats an empty or zero bound as no bound; the export of the view does the same,
// so that it never writes an empty sheet for a view full of rows.
TEST_F(LogExportTest, ListExportWithoutBoundsWritesWhatTheViewShows) {
  // The pair 1 and 0 is not a reversed range, because the zero means no upper bound. In all three
  // cases the five sample entries fill rows 2 to 6, and row 5 holds the fourth.
  for (auto [from, to] : {std::pair<std::string, std::string>{"0", "0"}, {"1", "0"}, {"", ""}}) {
    view.SetRangeTexts(from, to);
    view.cbGroupByRangeChange(kLogViewList);
    std::filesystem::remove(file);
    ASSERT_EQ(ExportLog(view, file, false).Result, LogExportResult::Saved);
    XlrdSheet sheet = readLogSheet(file);
    EXPECT_EQ(sheet.RowCount, 6) << from << ".." << to;
    EXPECT_EQ(sheet.At(5, 1), "3.1  Kunden Übersicht");
    EXPECT_EQ(sheet.At(5, 2), "New Control name   Form #1:  Variable: B  New name: ctlB");
  }
}

TEST_F(LogExportTest, FromAboveToWritesNoFileYetSaysDone) {
  for (int mode : {kLogViewList, kLogViewByTasks, kLogViewByChanges}) {
    // Clears the reversed range left by the previous round, so the view is built for the new mode
    // without bounds before 3 to 2 is typed.
    view.SetRangeTexts("", "");
    view.cbGroupByRangeChange(mode);
    view.SetRangeTexts("3", "2");
    RecordingUi ui;
    // The brackets show that the message went through the translator.
    ExportLogAndReport(view, file, false, ui, [](const std::string& t) { return "[" + t + "]"; });
    EXPECT_FALSE(std::filesystem::exists(file)) << "mode " << mode;
    EXPECT_EQ(ui.Messages, std::vector<std::string>{"[Done.]"});
    EXPECT_EQ(ExportLog(view, file, false).Result, LogExportResult::NothingToWrite);
  }
}

// Here the rows come from the program status list, not the log: number and name in A, status text
// in B. The selector picks programs 1, 3 and 4 as converted and 2 and 5 as unchanged.
TEST_F(LogExportTest, StatusExportHonoursTheViewSelector) {
  view.cbViewRangeChange(kViewShowConverted);
  ASSERT_EQ(ExportLog(view, file, false).Result, LogExportResult::Saved);
  EXPECT_EQ(readLogSheet(file).Cells, (Cells{{{2, 1}, "1 Main"},
                                             {{2, 2}, "Converted"},
                                             {{3, 1}, "3 Kunden"},
                                             {{3, 2}, "Converted"},
                                             {{4, 1}, "4 顧客マスター"},
                                             {{4, 2}, "Converted"}}));
  view.SetRangeTexts("2", "");
  view.cbViewRangeChange(kViewShowNonConverted);
  view.SetRangeTexts("", "");  // the export reads the edits afresh, like the view's next build
  std::filesystem::remove(file);
  ExportLog(view, file, false);
  EXPECT_EQ(readLogSheet(file).Cells, (Cells{{{2, 1}, "2 Artikel"},
                                             {{2, 2}, "No changes"},
                                             {{3, 1}, "5 Leer"},
                                             {{3, 2}, "No changes"}}));
}

// Grouped exports write the tree's parents in A and their children in B on the rows below. By
// tasks, the four headings stand in rows 2, 4, 7 and 9.
TEST_F(LogExportTest, GroupedExportsFollowTheTreeOrder) {
  view.cbGroupByRangeChange(kLogViewByTasks);
  ExportLog(view, file, false);
  XlrdSheet sheet = readLogSheet(file);
  EXPECT_EQ(sheet.RowCount, 10);
  EXPECT_EQ(sheet.At(2, 1), "1  Main");
  EXPECT_EQ(sheet.At(3, 2),
            "A Global Zoom event has been created in the Main Program   Event #5: gZoom");
  EXPECT_EQ(sheet.At(4, 1), "3  Kunden");
  EXPECT_EQ(sheet.At(6, 2), "Unreachable operation was removed   Operation #12:   Update");
  EXPECT_EQ(sheet.At(9, 1), "4.2  顧客マスター");
  EXPECT_EQ(sheet.At(4, 2), "");

  // The rows as last built: a range typed afterwards does not change them.
  view.cbChangeRangeChange(6);
  view.cbGroupByRangeChange(kLogViewByChanges);
  // A lower bound of 4 would drop program 3, but the tree was built before it was typed, so the
  // Kunden row is still expected. In this grouping the heading is the change text, and each child
  // joins task and details with a double colon.
  view.SetRangeTexts("4", "");
  std::filesystem::remove(file);
  ExportLog(view, file, false);
  EXPECT_EQ(readLogSheet(file).Cells,
            (Cells{{{2, 1}, "Unreachable operation was removed"},
                   {{3, 2}, "3  Kunden ::    Operation #12:   Update"},
                   {{4, 2}, "4.2  顧客マスター ::    Operation #3:   Block"}}));
}

// The translator is applied to the closing message only; the change texts in the cells must come
// out without the JA: prefix.
TEST_F(LogExportTest, CatalogueMessagesStayUntranslated) {
  RecordingUi ui;
  view.cbGroupByRangeChange(kLogViewList);
  ExportLogAndReport(view, file, false, ui, [](const std::string& t) { return "JA:" + t; });
  EXPECT_EQ(ui.Messages, std::vector<std::string>{"JA:Done."});
  EXPECT_EQ(readLogSheet(file).At(3, 2), "New Handler created:   Control Verification on ctlA");
}

// The parent folder doesn't exist, so the file can't be created. Only the start of the message is
// compared, since more text may follow the first line.
TEST_F(LogExportTest, AFileThatCannotBeWrittenIsReportedNotDone) {
  RecordingUi ui;
  ExportLogAndReport(view, dir / "no such folder" / "log.xls", true, ui, nullptr);
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].rfind("The log could not be exported.\n", 0), 0u) << ui.Messages[0];
  EXPECT_EQ(ExportLog(view, dir / "no such folder" / "log.xls", true).Result,
            LogExportResult::Failed);
}

TEST_F(LogExportTest, RowsStopAtTheLimit) {
  // 70,000 entries in tasks of seven: 80,000 lines, of which rows 2..65534 take 65,533.
  log.clear();
  for (int i = 0; i < 70000; ++i) {
    // Seven consecutive entries share a task, and the program and task numbers change together
    // with it, so each group gets one heading and makes eight lines. Task 8191, for example, is
    // program 82, task 91.
    int task = i / 7;
    log.push_back(LogEntry(11, 1 + task / 100, task % 100, "T" + std::to_string(task),
                           "Task " + std::to_string(task), " #" + std::to_string(i)));
  }
  LogExportOutcome outcome = ExportLog(view, file, true);
  ASSERT_EQ(outcome.Result, LogExportResult::Saved);
  EXPECT_EQ(outcome.LinesWritten, 65533);
  XlrdSheet sheet = readLogSheet(file);
  EXPECT_EQ(sheet.RowCount, 65534);
  // Line n (1-based) of the export: every eighth line is a heading.
  EXPECT_EQ(sheet.At(2, 1), "T0  Task 0");
  EXPECT_EQ(sheet.At(65534, 2),
            "Operation has been removed #57340");  // line 65533: 4th change of task 8191
  EXPECT_EQ(sheet.At(65530, 1), "T8191  Task 8191");
  // One cell per line, since a heading fills only A and a change only B.
  EXPECT_EQ(sheet.Cells.size(), 65533u);
}

}  // namespace
