/*
 * Prints what the reader makes of a project's program files. InspectProject loads the project-wide
 * tables, then the outline, and walks the outline entries in order, handing each program file it
 * finds to inspectProgram. That function loads the file, has its elements read, and prints from
 * run.Repo and run.TaskWorkList. The numbering lives in run.Repo.Reading.ProgramNo and carries
 * over from one file to the next, so programs that are not printed are read as well, with a null
 * stream. A file that fails is reported and the walk goes on.
 */
#include "pipeline/inspect.h"

#include <algorithm>

#include "base/file_probe.h"
#include "base/text.h"
#include "conversion/task_logic.h"
#include "pipeline/program_loading.h"

namespace tavelin {

namespace {

const char* yesNo(bool value) {
  return value ? "yes" : "no";
}

bool hasLevelMUnit(xml::Node taskLogic) {
  for (xml::Node unit = taskLogic.FirstChild(); unit; unit = unit.NextSibling())
    if (unit.FirstChildByName(kLevel).Attribute(kVal) == "M") return true;
  return false;
}

// Kind 'V' selects are named by program, task and column; every other kind is looked up as a field
// of its source table.
std::string variableName(const Repository& repo, const TOperation_Select& select) {
  if (select.OperationKind == 'V')
    return repo.myGetVirtualName(select.ProgramNo, select.TaskNo, select.ColumnNo);
  return repo.myGetTableFieldName(select.SourceTableIdx, select.ColumnNo);
}

void printVariables(const ConversionRun& run, const TaskWorkItem& item, std::ostream& out) {
  for (const TOperation_Select& select : run.Repo.Operation_Selects)
    if (select.ProgramNo == item.ProgramNo && select.TaskNo == item.TaskNo)
      out << "    variable " << select.VarLetter << "  " << variableName(run.Repo, select) << "\n";
}

void printRecordMainSelects(const ConversionRun& run, const TaskWorkItem& item, std::ostream& out) {
  // The result can be empty for a task without a Record Main; printTask tests the same call for
  // its "Record Main" answer.
  xml::Node lines = GetRecordMainLogicLines(item.TaskLogic);
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling()) {
    if (OperationKind(line) != kSelect) continue;
    xml::Node select = OperationOf(line);
    int fieldId = ParseInt32(select.Attribute(kFieldId));
    std::string_view name = select.Attribute("Name");
    // In export mode the select's own Name attribute stands in for the letter; otherwise the
    // letter is looked up from the field id.
    std::string letter = run.ExportMode ? std::string(name)
                                        : run.Repo.GetVariableAAFromFieldID_NonIndexed(
                                              item.ProgramNo, item.TaskNo, fieldId);
    bool control = IsControlSelect(run, item.ProgramNo, item.TaskNo, fieldId, name);
    out << "    select #" << line.OperationNumber() << "  " << letter
        << "  control select: " << yesNo(control);
    if (control)
      out << "  control: " << GetSelectControlName(run, item.ProgramNo, item.TaskNo, fieldId, name);
    out << "\n";
  }
}

void printControls(const ConversionRun& run, const TaskWorkItem& item, std::ostream& out) {
  for (const TDisplay_Item& control : run.Repo.Display_Items)
    if (control.ProgramNo == item.ProgramNo && control.TaskNo == item.TaskNo)
      out << "    control form " << control.FormsNo << "  data " << control.ControlData << "  name "
          << control.ControlName << "  AllowParking " << control.AllowParkingValue << "\n";
}

void printTask(const ConversionRun& run, const TaskWorkItem& item, std::ostream& out) {
  // The task's header is a sibling of its logic, so it is reached through the parent. An item
  // without logic gets an empty node here and is printed as not online.
  xml::Node task = item.TaskLogic ? item.TaskLogic.Parent() : xml::Node();
  bool online = task && task.Path("Header/TaskType").Value() == "O";
  out << "  task " << GetTaskDisplayNumber(run.Repo, item.ProgramNo, item.TaskNo) << "  (task no "
      << item.TaskNo << ")  " << run.Repo.myGetTaskName(item.ProgramNo, item.TaskNo)
      << "  online: " << yesNo(online)
      << "  Record Main: " << yesNo(static_cast<bool>(GetRecordMainLogicLines(item.TaskLogic)))
      << "  Level-M unit: " << yesNo(item.TaskLogic && hasLevelMUnit(item.TaskLogic)) << "\n";
  // Variables and controls come from the repository lists and are printed even for an item without
  // logic; only the Record Main selects need the node.
  printVariables(run, item, out);
  if (item.TaskLogic) printRecordMainSelects(run, item, out);
  printControls(run, item, out);
}

std::unique_ptr<xml::Document> loadProgram(const ConversionRun& run,
                                           const std::filesystem::path& path) {
  // A refusal is thrown as the same error type that an unreadable file gives, so inspectProgram
  // handles both in one catch block.
  if (std::optional<xml::ReadError> refused = RefusedProjectFile(run, path)) throw *refused;
  return xml::Document::Load(path, run.Options.MaxFileBytes);
}

// A program file that was not read is listed with the reason under the program number a
// conversion gives it.
void listUnreadProgram(int programNumber, const std::filesystem::path& path,
                       const std::string& reason, std::ostream* out) {
  if (out)
    *out << "program " << programNumber << "  " << path.filename().string()
         << "  not read: " << reason << "\n";
}

// The message goes to the run whether or not the program is printed; only the listing depends on
// `out`.
void showUnreadProgram(ConversionRun& run, int programNumber, const std::filesystem::path& path,
                       const std::string& reason, std::ostream* out) {
  run.Report(RunMessage(reason, path.string(), "", RunMessage::Box::ErrorDashPath));
  listUnreadProgram(programNumber, path, reason, out);
}

void printProgram(const ConversionRun& run, const std::filesystem::path& path, std::ostream& out) {
  // The counter has already moved past the program when this runs: with Reading.ProgramNo at 6,
  // the program just read is number 5. Calling this before the reading is finished would print the
  // wrong number and name.
  const int programNumber = run.Repo.Reading.ProgramNo - 1;
  out << "program " << programNumber << "  " << path.filename().string() << "  "
      << run.Repo.myGetTaskName(programNumber, 0) << "\n";
  for (const TaskWorkItem& item : run.TaskWorkList) printTask(run, item, out);
}

// Reads one program file and, with `out`, prints what the reader made of it. False when the
// file could not be read; the numbering then goes on as in a conversion.
bool inspectProgram(ConversionRun& run, const std::filesystem::path& path, int programCount,
                    std::ostream* out) {
  // Kept from before the reading, which moves the counter; the failure paths list the program
  // under this number.
  const int firstNumber = run.Repo.Reading.ProgramNo;
  std::unique_ptr<xml::Document> doc;
  try {
    doc = loadProgram(run, path);
  } catch (const xml::ParseError& error) {
    // ReadError derives from ParseError, so the cast separates a file that could not be read from
    // one whose content is invalid.
    if (const auto* unread = dynamic_cast<const xml::ReadError*>(&error))
      ReportUnreadableFile(run, *unread);
    else
      ReportInvalidProgramFile(run, path, error);
    listUnreadProgram(firstNumber, path, UnreadProgramReason(error), out);
    // Without a document the number of elements is unknown, so the file counts as one program: if
    // number 4 fails here, the next file starts at 5.
    ++run.Repo.Reading.ProgramNo;
    return false;
  }
  StartProgram(run, programCount);
  xml::Node repository = doc->Root().FirstChildByName("ProgramsRepository");
  if (!repository) {
    showUnreadProgram(run, firstNumber, path, "it holds no ProgramsRepository element", out);
    ++run.Repo.Reading.ProgramNo;
    return false;
  }
  try {
    ReadProgramElements(run, repository);
    FinishReadingProgram(run);
  } catch (const std::exception& error) {
    // The counter may or may not have moved before the error, hence the maximum below. With first
    // number 4 and one element, it ends at 5 whether it stood at 4 or already at 5.
    showUnreadProgram(run, firstNumber, path, error.what(), out);
    // Its elements count in the numbering even when reading them failed.
    run.Repo.Reading.ProgramNo =
        std::max(run.Repo.Reading.ProgramNo, firstNumber + repository.ChildCount());
    return false;
  }
  // Printing walks the TaskLogic nodes, so it is done while `doc` is still held.
  if (out) printProgram(run, path, *out);
  return true;
}

}  // namespace

InspectResult InspectProject(ConversionRun& run, std::ostream& out, int onlyProgram) {
  // Set on the caller's run before anything is read, and not reset afterwards.
  run.Options.DryRun = true;
  if (!LoadProjectWideTables(run)) return InspectResult::ProjectUnread;
  std::unique_ptr<xml::Document> outline = LoadOutline(run);
  xml::Node programs =
      outline ? outline->Root().Path("ProgramsRepositoryOutLine/Programs") : xml::Node();
  if (!programs) return InspectResult::ProjectUnread;
  const int programCount = programs.ChildCount();
  run.Repo.Reading.ProgramNo = 1;
  bool allRead = true;
  int position = 0;
  for (xml::Node entry = programs.FirstChild(); entry; entry = entry.NextSibling()) {
    // Counted before the checks below, so onlyProgram means the place in the outline, not the
    // printed number. If the third entry has no file, the fourth is chosen with 4 but, with one
    // element per file, printed as program 3.
    ++position;
    std::string id(entry.Attribute(kId));
    if (!IsPlainProgramId(id)) continue;
    const std::filesystem::path path = run.SourceFolder / ("Prg_" + id + ".xml");
    // An entry without a file uses up no program number and does not turn the result into
    // SomeProgramsUnread.
    if (!std::filesystem::exists(path)) continue;
    const bool shown = onlyProgram <= 0 || position == onlyProgram;
    // A program that is not shown is still read, and its failure still counts in the result.
    if (!inspectProgram(run, path, programCount, shown ? &out : nullptr)) allRead = false;
  }
  return allRead ? InspectResult::Read : InspectResult::SomeProgramsUnread;
}

}  // namespace tavelin
