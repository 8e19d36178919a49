/*
 * Writes conversion logs to .xlsx files in a temporary folder and compares what comes back with
 * the entries that went in. The round trip goes through WriteLogXlsx and then ReadWithOpenpyxl,
 * which returns cells as text, so the tests see what another program would read. A save has to be
 * checked before its file is read, because the reader throws when it gets no usable output. The
 * failure and file name tests need no reader.
 */
#include "log/log_xlsx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/log_fixture.h"
#include "log/openpyxl_reader.h"
#include "xls/temp_dir.h"

using namespace tavelin;
using tavelin::testing::LogEntry;
using tavelin::testing::ReadWithOpenpyxl;
using tavelin::testing::SampleLog;
using tavelin::testing::TempDir;
using tavelin::testing::XlsxSheet;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The order matters: the tests pick cells by position, and the seven names give the last column,
// G, in the expected filter ranges.
const std::vector<std::string> kTitleRow = {"Program",     "Program File", "Task",   "Task Name",
                                            "Change Code", "Message",      "Details"};

TEST(LogXlsx, EachEntryIsOneRowUnderAFrozenFilteredTitleRow) {
  TempDir dir;
  const std::filesystem::path file = dir / "log.xlsx";
  LogExportOutcome outcome = WriteLogXlsx(SampleLog(), file);
  ASSERT_EQ(outcome.Result, LogExportResult::Saved) << outcome.Error;
  EXPECT_EQ(outcome.LinesWritten, 5);

  std::vector<XlsxSheet> sheets = ReadWithOpenpyxl(file);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].Name, "Conversion Log");
  EXPECT_EQ(sheets[0].FrozenAt, "A2");
  // Seven columns, and one title row plus five entries, give A1:G6.
  EXPECT_EQ(sheets[0].AutoFilter, "A1:G6");
  // An empty cell reads back as "". A number and the same digits stored as text look alike here,
  // so these rows don't tell which of the two a cell holds.
  const Rows expected = {
      kTitleRow,
      {"1", "", "1", "Main", "7", "A Global Zoom event has been created in the Main Program",
       "Event #5: gZoom"},
      {"3", "", "3", "Kunden", "10", "New Handler created", ":   Control Verification on ctlA"},
      {"3", "", "3", "Kunden", "6", "Unreachable operation was removed", "Operation #12:   Update"},
      {"3", "", "3.1", "Kunden Übersicht", "3", "New Control name",
       "Form #1:  Variable: B  New name: ctlB"},
      {"4", "", "4.2", "顧客マスター", "6", "Unreachable operation was removed",
       "Operation #3:   Block"},
  };
  EXPECT_EQ(sheets[0].Rows, expected);
}

TEST(LogXlsx, ALogLongerThanASheetContinuesOnFurtherSheets) {
  TempDir dir;
  const std::filesystem::path file = dir / "log.xlsx";
  // The limit of 2 counts entries without the title row, so five entries split into 2, 2 and 1.
  ASSERT_EQ(WriteLogXlsx(SampleLog(), file, 2).Result, LogExportResult::Saved);

  struct SheetCase {
    std::string name;
    std::string filter;
    std::vector<std::string> firstTasks;  // column C below the title row
  };
  // A filter ends at the sheet's own last row: G3 for a title and two entries, G2 for a title and
  // one.
  const std::vector<SheetCase> expected = {{"Conversion Log", "A1:G3", {"1", "3"}},
                                           {"Conversion Log (2)", "A1:G3", {"3", "3.1"}},
                                           {"Conversion Log (3)", "A1:G2", {"4.2"}}};
  std::vector<XlsxSheet> sheets = ReadWithOpenpyxl(file);
  ASSERT_EQ(sheets.size(), expected.size());
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(sheets[i].Name, expected[i].name);
    EXPECT_EQ(sheets[i].FrozenAt, "A2");
    EXPECT_EQ(sheets[i].AutoFilter, expected[i].filter);
    // Must stop the test on a mismatch, since the loop below indexes rows by the expected count.
    ASSERT_EQ(sheets[i].Rows.size(), expected[i].firstTasks.size() + 1);
    EXPECT_EQ(sheets[i].Rows[0], kTitleRow);
    for (std::size_t row = 0; row < expected[i].firstTasks.size(); ++row)
      EXPECT_EQ(sheets[i].Rows[row + 1][2], expected[i].firstTasks[row]);
  }
}

// Far past the .xls format's 65,534 rows: every entry comes back, in order.
TEST(LogXlsx, KeepsEveryEntryOfALogBeyondTheXlsLimit) {
  constexpr int kEntries = 70000;
  LogEntryList log;
  for (int i = 0; i < kEntries; ++i) {
    const int program = 2 + i / 1000;
    const std::string task = std::to_string(program) + "." + std::to_string(i % 7);
    log.push_back(LogEntry(1 + i % 21, program, i % 7, task, "Task " + std::to_string(i % 7),
                           "   Operation #" + std::to_string(i)));
  }
  TempDir dir;
  const std::filesystem::path file = dir / "big.xlsx";
  LogExportOutcome outcome = WriteLogXlsx(log, file);
  ASSERT_EQ(outcome.Result, LogExportResult::Saved) << outcome.Error;
  EXPECT_EQ(outcome.LinesWritten, kEntries);

  // The quick read leaves the frozen cell and the filter empty, so neither is checked here.
  std::vector<XlsxSheet> sheets = ReadWithOpenpyxl(file, true);
  ASSERT_EQ(sheets.size(), 1u);
  ASSERT_EQ(sheets[0].Rows.size(), kEntries + 1u);
  for (int i = 0; i < kEntries; ++i) {
    const std::vector<std::string>& row = sheets[0].Rows[i + 1];
    // Assertions end the test at the first bad entry instead of reporting thousands, and this one
    // guards the column indexes below.
    ASSERT_EQ(row.size(), kTitleRow.size()) << "entry " << i;
    const TLogData& entry = log[i];
    ASSERT_EQ(row[0], std::to_string(entry.ProgramNumber)) << "entry " << i;
    ASSERT_EQ(row[2], entry.TaskDisplayNumber.str()) << "entry " << i;
    // Repeats the change code formula of the loop that filled the log; the two must stay in step.
    ASSERT_EQ(row[4], std::to_string(1 + i % 21)) << "entry " << i;
    // The entry was given three leading blanks, which the sheet does not keep.
    ASSERT_EQ(row[6], "Operation #" + std::to_string(i)) << "entry " << i;
  }
  // The last entry is 69999, and 1 + 69999 % 21 is 7, the code of this message.
  EXPECT_EQ(sheets[0].Rows.back()[5], "A Global Zoom event has been created in the Main Program");
}

TEST(LogXlsx, AFailedSaveNamesTheFileAndTheReason) {
  TempDir dir;
  // The parent folder is never created, so the file can't be opened.
  const std::filesystem::path file = dir / "no folder" / "log.xlsx";
  LogExportOutcome outcome = WriteLogXlsx(SampleLog(), file);
  EXPECT_EQ(outcome.Result, LogExportResult::Failed);
  EXPECT_EQ(outcome.Error, "Cannot write " + file.string() + ": No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(LogXlsx, RecognisesXlsxFileNamesInAnyCase) {
  // Only the final extension counts, and it needs its dot: "xlsx" alone and "log.xlsx.json" are
  // both refused.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"log.xlsx", true}, {"LOG.XLSX", true}, {"a/b.Xlsx", true},
      {"log.xls", false}, {"xlsx", false},    {"log.xlsx.json", false}};
  for (const auto& [name, expected] : cases) EXPECT_EQ(IsXlsxFileName(name), expected) << name;
}

}  // namespace
