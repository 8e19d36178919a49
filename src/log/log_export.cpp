/*
 * Builds the export in two separate steps: the log or the view is first turned into plain
 * two-column lines, then WriteExportLines puts them into a workbook. ExportLogAndReport starts the
 * run, and ExportLog picks either the whole log or the lines of the view's current mode. Failures
 * while the workbook is built or saved come back as a LogExportOutcome instead of an exception,
 * and become a message to the user only at the end. The filters are the view's own functions, so
 * list and status exports apply the same tests as the screen.
 */
#include "log/log_export.h"

#include "xls/workbook.h"

namespace tavelin {

namespace {

constexpr char kDoneMessage[] = "Done.";
constexpr char kExportFailedMessage[] = "The log could not be exported.";

// Filters the log afresh with the selectors as they stand at the call, so this needs no earlier
// build of the view. Each entry repeats its task heading, since a list has no grouping.
std::vector<ExportLine> listLines(const LogView& view) {
  std::vector<ExportLine> lines;
  ProgramNumberRange range = view.Range();
  int c = view.ChangeRangeIndex();
  for (const TLogData& entry : view.ConversionLog())
    if (ShowsEntry(entry, c, range))
      lines.push_back({TaskHeadingText(entry), ChangeLineText(entry)});
  return lines;
}

// The group rows as last built: headings in column A, changes in column B.
std::vector<ExportLine> groupLines(const std::vector<TLogData_GroupRow>& rows) {
  std::vector<ExportLine> lines;
  lines.reserve(rows.size());
  for (const TLogData_GroupRow& row : rows)
    lines.push_back(row.Level == 0 ? ExportLine{row.Text, ""} : ExportLine{"", row.Text});
  return lines;
}

std::vector<ExportLine> statusLines(const LogView& view) {
  std::vector<ExportLine> lines;
  ProgramNumberRange range = view.Range();
  for (const TLogData_ViewBy& row : view.ProgramStatusList())
    if (ShowsStatusRow(row, view.ViewRangeIndex(), range))
      lines.push_back({ProgramHeadingText(row), row.StatusText});
  return lines;
}

}  // namespace

// Catalogue messages are written untranslated; the details keep their leading spaces.
std::vector<ExportLine> FullExportLines(const LogEntryList& log) {
  std::vector<ExportLine> lines;
  // Only neighbours are compared, so a task that comes back later gets a second heading: entries
  // of tasks 3.1, 3.1, 4, 3.1 give three headings and seven lines in all.
  const CompactText* previous = nullptr;
  for (const TLogData& entry : log) {
    if (!previous || *previous != entry.TaskDisplayNumber)
      lines.push_back({TaskHeadingText(entry), ""});
    lines.push_back({"", ChangeLineText(entry)});
    previous = &entry.TaskDisplayNumber;
  }
  return lines;
}

std::optional<std::vector<ExportLine>> CurrentViewExportLines(const LogView& view) {
  // A bound of 0 is no bound here as in the view, so the export writes what the view shows.
  ProgramNumberRange range = view.Range();
  // Both bounds must be set for the range to count as empty: 5 to 3 gives no lines, while 5 to 0
  // goes on.
  if (range.From > 0 && range.To > 0 && range.From > range.To) return std::nullopt;
  switch (view.LogViewMode()) {
    case kLogViewByTasks:
      return groupLines(view.TaskGroupRows());
    case kLogViewByChanges:
      return groupLines(view.ChangeGroupRows());
    case kLogViewStatus:
      return statusLines(view);
    default:
      return listLines(view);
  }
}

LogExportOutcome WriteExportLines(const std::vector<ExportLine>& lines,
                                  const std::filesystem::path& fileName) {
  LogExportOutcome outcome;
  try {
    xls::Workbook book;
    xls::Worksheet& sheet = book.AddSheet(kLogSheetName);
    sheet.SetFontSize(kLogSheetFontSize);
    int row = kFirstExportRow;
    for (const ExportLine& line : lines) {
      // Rows 2 to 65534 hold 65533 lines, so of 70000 lines the last 4467 are dropped.
      if (row > kLastExportRow) break;  // further lines are dropped
      if (!line.ColumnA.empty()) sheet.SetText(row, 1, line.ColumnA);
      if (!line.ColumnB.empty()) sheet.SetText(row, 2, line.ColumnB);
      ++row;
      ++outcome.LinesWritten;
    }
    book.Save(fileName);
    // Reached only after a successful save; on failure LinesDropped stays 0, while LinesWritten
    // may already count lines put into the sheet.
    outcome.LinesDropped = static_cast<int>(lines.size()) - outcome.LinesWritten;
  } catch (const std::exception& error) {
    outcome.Result = LogExportResult::Failed;
    outcome.Error = error.what();
  }
  return outcome;
}

LogExportOutcome ExportFullLog(const LogEntryList& log, const std::filesystem::path& fileName) {
  return WriteExportLines(FullExportLines(log), fileName);
}

LogExportOutcome ExportLog(const LogView& view, const std::filesystem::path& fileName, bool full) {
  // The full export leaves before the range check, so it is written even when the range is empty.
  if (full) return ExportFullLog(view.ConversionLog(), fileName);
  std::optional<std::vector<ExportLine>> lines = CurrentViewExportLines(view);
  if (!lines) return {LogExportResult::NothingToWrite, 0, {}};
  return WriteExportLines(*lines, fileName);
}

void ExportLogAndReport(const LogView& view, const std::filesystem::path& fileName, bool full,
                        RunObserver& ui, const TextTranslator& translate) {
  // An empty translator leaves the text as it is.
  auto tr = [&translate](const std::string& text) { return translate ? translate(text) : text; };
  LogExportOutcome outcome = ExportLog(view, fileName, full);
  if (outcome.Result == LogExportResult::Failed) {
    // A file that could not be written is reported, never announced as done.
    ui.ShowMessage(tr(kExportFailedMessage) + "\n" + outcome.Error);
    return;
  }
  ui.ShowMessage(tr(kDoneMessage));
}

}  // namespace tavelin
