// Small projects on disk for tests: a temporary folder that removes itself, and the
// project's files written from short texts.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/recording_run_observer.h"
#include "support/test_folder.h"

namespace tavelin::testing {

// A project folder for tests; `folder / "name"` names a file in it.
class TempFolder : public TestFolder {
 public:
  std::filesystem::path operator/(const std::string& name) const { return Path() / name; }
};

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An outline of programs with the given ids.
inline std::string OutlineXml(const std::vector<std::string>& ids) {
  std::string xml = "<Application><ProgramsRepositoryOutLine><Programs>";
  for (const std::string& id : ids) xml += "<Program id=\"" + id + "\"/>";
  return xml + "</Programs></ProgramsRepositoryOutLine></Application>";
}

// A program file holding one main task.
inline std::string ProgramXml(const std::string& mainTask) {
  return "<Application><ProgramsRepository><Programs>" + mainTask +
         "</Programs></ProgramsRepository></Application>";
}

// An online task whose Record Main selects variables A and B (shown by ctlA and ctlB) with
// `between` in between, and a Level-M unit. `attributes` go on the Task element.
inline std::string OnlineTaskXml(const std::string& name, const std::string& between,
                                 const std::string& attributes = "",
                                 const std::string& subTasks = "") {
  return "<Task" + attributes + "><Header description=\"" + name +
         "\"><TaskType val=\"O\"/></Header>"
         "<Resource><Columns>"
         "<Column name=\"Alpha\"><PropertyList/></Column>"
         "<Column name=\"Beta\"><PropertyList/></Column>"
         "</Columns></Resource>"
         "<DISPLAY val=\"1\"/>"
         "<TaskLogic>"
         "<LogicUnit id=\"1\" propagate=\"N\"><Level val=\"R\"/><Type val=\"M\"/><LogicLines>"
         "<LogicLine><Select FieldID=\"1\" Name=\"A\"><Column val=\"1\"/><Type "
         "val=\"V\"/></Select></LogicLine>" +
         between +
         "<LogicLine><Select FieldID=\"2\" Name=\"B\"><Column val=\"2\"/><Type "
         "val=\"V\"/></Select></LogicLine>"
         "</LogicLines></LogicUnit>"
         "<LogicUnit id=\"2\" propagate=\"N\"><Level val=\"M\"/><Type val=\"M\"/></LogicUnit>"
         "</TaskLogic>"
         "<TaskForms><FormEntry CLSS=\"0\">"
         "<Control><PropertyList><ControlName val=\"ctlA\"/><Data "
         "FieldID=\"1\"/></PropertyList></Control>"
         "<Control><PropertyList><ControlName val=\"ctlB\"/><Data "
         "FieldID=\"2\"/></PropertyList></Control>"
         "</FormEntry></TaskForms>" +
         subTasks + "</Task>";
}

inline std::string LineXml(const std::string& operation) {
  return "<LogicLine>" + operation + "</LogicLine>";
}

// Writes Example.ovp with its Source folder, Models.xml, DataSources.xml, Progs.xml and
// one Prg_<id>.xml per program; returns the descriptor's path.
inline std::filesystem::path WriteProject(
    const std::filesystem::path& folder,
    const std::vector<std::pair<std::string, std::string>>& programs) {
  WriteFile(folder / "Example.ovp",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Application>\r\n  <Project>\r\n"
            "    <ProjectName val=\"Example\"/>\r\n    <SourceDirectory val=\"Source\"/>\r\n"
            "    <ExportsDirectory val=\"Exports\"/>\r\n  </Project>\r\n</Application>\r\n");
  std::filesystem::path source = folder / "Source";
  WriteFile(source / "Models.xml",
            "<Application><ModelsRepository><Models/></ModelsRepository></Application>");
  WriteFile(
      source / "DataSources.xml",
      "<Application><DataSourceRepository><DataObjects/></DataSourceRepository></Application>");
  std::vector<std::string> ids;
  for (const auto& [id, xml] : programs) {
    ids.push_back(id);
    WriteFile(source / ("Prg_" + id + ".xml"), xml);
  }
  WriteFile(source / "Progs.xml", OutlineXml(ids));
  return folder / "Example.ovp";
}

}  // namespace tavelin::testing
