#include "log/log_text.h"

#include "log/log_view.h"

namespace tavelin {

namespace {

constexpr char kChangeIndent[] = "    ";

// "3.1" or "3" with the program's file beside it, unless there is none or it is the name that
// follows anyway (a program whose file was not read is named by it).
std::string numberWithFile(std::string number, std::string_view file, std::string_view name) {
  if (file.empty() || file == name) return number;
  return number + " (" + std::string(file) + ")";
}

std::string taskHeading(const TLogData& entry) {
  return numberWithFile(std::string(entry.TaskDisplayNumber.view()), entry.ProgramFile.view(), {}) +
         "  " + std::string(entry.TaskName.view());
}

}  // namespace

std::string RenderLogText(const LogEntryList& log) {
  std::string text;
  const CompactText* previous = nullptr;
  for (const TLogData& entry : log) {
    if (!previous || *previous != entry.TaskDisplayNumber) text += taskHeading(entry) + "\n";
    text += kChangeIndent + ChangeLineText(entry) + "\n";
    previous = &entry.TaskDisplayNumber;
  }
  return text;
}

std::string RenderProgramStatusText(const std::vector<TLogData_ViewBy>& programs) {
  std::string text;
  for (const TLogData_ViewBy& row : programs)
    text += numberWithFile(std::to_string(row.ProgramNumber), row.ProgramFile, row.ProgramName) +
            " " + row.ProgramName + "  " + row.StatusText + "\n";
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
