#include "log/log_text.h"

#include "log/log_export.h"
#include "log/log_view.h"

namespace tavelin {

namespace {
constexpr char kChangeIndent[] = "    ";
}  // namespace

std::string RenderLogText(const LogEntryList& log) {
  std::string text;
  for (const ExportLine& line : FullExportLines(log)) {
    if (!line.ColumnA.empty()) text += line.ColumnA + "\n";
    if (!line.ColumnB.empty()) text += kChangeIndent + line.ColumnB + "\n";
  }
  return text;
}

std::string RenderProgramStatusText(const std::vector<TLogData_ViewBy>& programs) {
  std::string text;
  for (const TLogData_ViewBy& row : programs)
    text += ProgramHeadingText(row) + "  " + row.StatusText + "\n";
  return text;
}

std::string RenderRunLogText(const LogEntryList& log,
                             const std::vector<TLogData_ViewBy>& programs) {
  std::string status = RenderProgramStatusText(programs);
  std::string changes = RenderLogText(log);
  if (status.empty() || changes.empty()) return status + changes;
  return status + "\n" + changes;
}

}  // namespace tavelin
