// The whole log as an .xlsx workbook for spreadsheet users: one row per entry under a frozen
// title row with an autofilter, the change code, catalogue message and details in columns of
// their own. A log longer than a sheet continues on further sheets.
#pragma once

#include <filesystem>

#include "log/log_entries.h"
#include "log/log_export.h"

namespace tavelin {

// Rows below the title row on one sheet: the format's 1,048,576 rows less the title.
constexpr int kXlsxDataRowsPerSheet = 1048575;

// The sheets are "Conversion Log", "Conversion Log (2)", ...; LinesWritten counts entries. A
// failure names the file and the reason.
LogExportOutcome WriteLogXlsx(const LogEntryList& log, const std::filesystem::path& file,
                              int rowsPerSheet = kXlsxDataRowsPerSheet);

// True for a file name ending in ".xlsx", in any case.
bool IsXlsxFileName(const std::filesystem::path& file);

}  // namespace tavelin
