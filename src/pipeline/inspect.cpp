#include "pipeline/inspect.h"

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
  xml::Node lines = GetRecordMainLogicLines(item.TaskLogic);
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling()) {
    if (OperationKind(line) != kSelect) continue;
    xml::Node select = OperationOf(line);
    int fieldId = ParseInt32(select.Attribute(kFieldId));
    std::string_view name = select.Attribute("Name");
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
  xml::Node task = item.TaskLogic ? item.TaskLogic.Parent() : xml::Node();
  bool online = task && task.Path("Header/TaskType").Value() == "O";
  out << "  task " << GetTaskDisplayNumber(run.Repo, item.ProgramNo, item.TaskNo) << "  (task no "
      << item.TaskNo << ")  " << run.Repo.myGetTaskName(item.ProgramNo, item.TaskNo)
      << "  online: " << yesNo(online)
      << "  Record Main: " << yesNo(static_cast<bool>(GetRecordMainLogicLines(item.TaskLogic)))
      << "  Level-M unit: " << yesNo(item.TaskLogic && hasLevelMUnit(item.TaskLogic)) << "\n";
  printVariables(run, item, out);
  if (item.TaskLogic) printRecordMainSelects(run, item, out);
  printControls(run, item, out);
}

}  // namespace

bool InspectProject(ConversionRun& run, std::ostream& out, int onlyProgram) {
  run.Options.DryRun = true;
  if (!LoadProjectWideTables(run)) return false;
  std::unique_ptr<xml::Document> outline = LoadOutline(run);
  xml::Node programs =
      outline ? outline->Root().Path("ProgramsRepositoryOutLine/Programs") : xml::Node();
  if (!programs) return false;
  const int programCount = programs.ChildCount();
  run.Repo.Reading.ProgramNo = 1;
  bool allRead = true;
  int position = 0;
  for (xml::Node entry = programs.FirstChild(); entry; entry = entry.NextSibling()) {
    ++position;
    std::string id(entry.Attribute(kId));
    if (!IsPlainProgramId(id)) continue;
    std::string file = "Prg_" + id + ".xml";
    if (!std::filesystem::exists(run.SourceFolder / file)) continue;
    std::unique_ptr<xml::Document> doc = LoadProgramDocument(run, run.SourceFolder / file);
    if (!doc) {
      allRead = false;
      continue;
    }
    StartProgram(run, programCount);
    xml::Node repository = doc->Root().FirstChildByName("ProgramsRepository");
    if (!repository) return false;
    try {
      ReadProgramElements(run, repository);
      FinishReadingProgram(run);
    } catch (const std::exception& error) {
      run.Report(RunMessage(error.what(), (run.SourceFolder / file).string(), "",
                            RunMessage::Box::ErrorDashPath));
      allRead = false;
      continue;
    }
    if (onlyProgram > 0 && position != onlyProgram) continue;
    int programNumber = run.Repo.Reading.ProgramNo - 1;
    out << "program " << programNumber << "  " << file << "  "
        << run.Repo.myGetTaskName(programNumber, 0) << "\n";
    for (const TaskWorkItem& item : run.TaskWorkList) printTask(run, item, out);
  }
  return allRead;
}

}  // namespace tavelin
