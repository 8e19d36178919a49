#include "log/log_xlsx.h"

#include <xlsxwriter.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/text.h"

namespace tavelin {

namespace {

enum Column : lxw_col_t {
  kProgram,
  kProgramFile,
  kTask,
  kTaskName,
  kChangeCode,
  kMessage,
  kDetails
};

constexpr std::array<const char*, 7> kTitles = {
    "Program", "Program File", "Task", "Task Name", "Change Code", "Message", "Details"};
constexpr std::array<double, 7> kWidths = {9, 14, 9, 30, 12, 60, 80};

// A cell holds at most 32,767 characters; longer texts keep their start.
constexpr std::size_t kLongestCellText = 32767;

struct WorkbookCloser {
  void operator()(lxw_workbook* book) const { workbook_close(book); }
};
using WorkbookHandle = std::unique_ptr<lxw_workbook, WorkbookCloser>;

std::string sheetName(int sheetIndex) {
  std::string name = kLogSheetName;
  if (sheetIndex > 0) name += " (" + std::to_string(sheetIndex + 1) + ")";
  return name;
}

// Details are written after the message in the log's lines; the spreadsheet drops the spaces
// that set them apart there.
std::string_view withoutLeadingSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

void writeText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, std::string_view text) {
  if (text.empty()) return;
  const std::string cell = TruncateCodePoints(text, kLongestCellText);
  worksheet_write_string(sheet, row, column, cell.c_str(), nullptr);
}

void writeEntry(lxw_worksheet* sheet, lxw_row_t row, const TLogData& entry) {
  worksheet_write_number(sheet, row, kProgram, entry.ProgramNumber, nullptr);
  writeText(sheet, row, kProgramFile, entry.ProgramFile.view());
  writeText(sheet, row, kTask, entry.TaskDisplayNumber.str());
  writeText(sheet, row, kTaskName, entry.TaskName.str());
  worksheet_write_number(sheet, row, kChangeCode, entry.ChangeCode, nullptr);
  writeText(sheet, row, kMessage, CatalogueMessage(entry.ChangeCode));
  writeText(sheet, row, kDetails, withoutLeadingSpaces(entry.Details.str()));
}

lxw_worksheet* addSheet(lxw_workbook* book, int sheetIndex, lxw_format* titleFormat) {
  // The names are fixed and distinct, which is all that adding a sheet asks for.
  lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName(sheetIndex).c_str());
  for (lxw_col_t column = 0; column < kTitles.size(); ++column) {
    worksheet_set_column(sheet, column, column, kWidths[column], nullptr);
    worksheet_write_string(sheet, 0, column, kTitles[column], titleFormat);
  }
  worksheet_freeze_panes(sheet, 1, 0);
  return sheet;
}

// The autofilter spans the title row and every data row of the sheet.
void finishSheet(lxw_worksheet* sheet, int dataRows) {
  worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(dataRows),
                       static_cast<lxw_col_t>(kTitles.size() - 1));
}

std::string failure(const std::filesystem::path& file, const std::string& reason) {
  return "Cannot write " + file.string() + ": " + reason;
}

// Why the file cannot be created, in the system's words; empty when it can. Asked before the
// rows are written, so that a large log is not written in vain; a file that was not there
// before is removed again.
std::string cannotCreate(const std::filesystem::path& file) {
  std::error_code ignored;
  const bool existed = std::filesystem::exists(file, ignored);
  errno = 0;
  std::FILE* probe = std::fopen(file.c_str(), "ab");
  if (!probe) return std::strerror(errno != 0 ? errno : EIO);
  std::fclose(probe);
  if (!existed) std::filesystem::remove(file, ignored);
  return "";
}

}  // namespace

bool IsXlsxFileName(const std::filesystem::path& file) {
  return ToUpperAscii(file.extension().string()) == ".XLSX";
}

LogExportOutcome WriteLogXlsx(const LogEntryList& log, const std::filesystem::path& file,
                              int rowsPerSheet) {
  LogExportOutcome outcome;
  if (std::string reason = cannotCreate(file); !reason.empty())
    return {LogExportResult::Failed, 0, failure(file, reason)};
  std::string fileName = file.string();
  // Rows go to temporary files as they are written, so a large log is not held twice.
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.use_zip64 = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(fileName.c_str(), &options);
  if (!book) return {LogExportResult::Failed, 0, failure(file, "out of memory")};
  WorkbookHandle closeOnError(book);

  lxw_format* titleFormat = workbook_add_format(book);
  format_set_bold(titleFormat);
  int sheetIndex = 0;
  int sheetRows = 0;
  lxw_worksheet* sheet = addSheet(book, sheetIndex, titleFormat);
  for (const TLogData& entry : log) {
    if (sheetRows == rowsPerSheet) {
      finishSheet(sheet, sheetRows);
      sheet = addSheet(book, ++sheetIndex, titleFormat);
      sheetRows = 0;
    }
    writeEntry(sheet, static_cast<lxw_row_t>(++sheetRows), entry);
    ++outcome.LinesWritten;
  }
  finishSheet(sheet, sheetRows);

  errno = 0;
  const lxw_error error = workbook_close(closeOnError.release());
  if (error == LXW_NO_ERROR) return outcome;
  // The system's reason, where opening the file left one.
  const int reason = errno;
  outcome.Result = LogExportResult::Failed;
  outcome.LinesWritten = 0;
  outcome.Error =
      failure(file, error == LXW_ERROR_CREATING_XLSX_FILE && reason != 0 ? std::strerror(reason)
                                                                         : lxw_strerror(error));
  return outcome;
}

}  // namespace tavelin
