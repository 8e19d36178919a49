// The log export: the log, or what the log view shows, as an .xls spreadsheet with one sheet
// "Conversion Log": headings in column A, changes and status texts in column B, from row 2 on.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "log/log_entries.h"
#include "log/log_view.h"
#include "shell/run_observer.h"

namespace tavelin {

constexpr char kLogSheetName[] = "Conversion Log";
constexpr int kLogSheetFontSize = 8;
constexpr int kFirstExportRow = 2;
constexpr int kLastExportRow = 65534;

// One line of the export. An empty text leaves its cell empty.
struct ExportLine {
  std::string ColumnA;  // task or program heading
  std::string ColumnB;  // change line or status text
};

// The whole log grouped by task, regardless of the view.
std::vector<ExportLine> FullExportLines(const LogEntryList& log);
// What the current view shows, with the range edits as they read now; nothing when the
// range is empty (From > To).
std::optional<std::vector<ExportLine>> CurrentViewExportLines(const LogView& view);

enum class LogExportResult { Saved, NothingToWrite, Failed };

struct LogExportOutcome {
  LogExportResult Result = LogExportResult::Saved;
  int LinesWritten = 0;  // lines past the last row are dropped
  std::string Error;     // why the file could not be saved
  int LinesDropped = 0;  // lines past the last row
};

// Writes the lines into a new workbook file, one row each from row 2 to row 65534.
LogExportOutcome WriteExportLines(const std::vector<ExportLine>& lines,
                                  const std::filesystem::path& fileName);

// "Export" (full = false) writes the current view, "Full export" (full = true) the whole log.
LogExportOutcome ExportLog(const LogView& view, const std::filesystem::path& fileName, bool full);
LogExportOutcome ExportFullLog(const LogEntryList& log, const std::filesystem::path& fileName);

// The menu handlers' work once a file name is chosen: export, then tell the user "Done.",
// or why the file could not be saved.
void ExportLogAndReport(const LogView& view, const std::filesystem::path& fileName, bool full,
                        RunObserver& ui, const TextTranslator& translate);

}  // namespace tavelin
