/*
 * Lists the programs named in a project's Progs.xml, in order, with each one's file and whether it
 * exists; failures are not thrown to the caller.
 */
#include "project/program_outline.h"

#include "base/file_probe.h"
#include "project/project_descriptor.h"
#include "repository/element_names.h"
#include "xml/document.h"

namespace tavelin {

ProgramOutline ReadProgramOutline(const std::filesystem::path& descriptorFile) {
  ProgramOutline outline;
  try {
    const ProjectDescriptor descriptor = ReadProjectDescriptor(descriptorFile);
    if (descriptor.SourceFolder.empty()) return outline;
    std::unique_ptr<xml::Document> doc = xml::Document::Load(descriptor.SourceFolder / "Progs.xml");
    xml::Node programs = doc->Root().Path("ProgramsRepositoryOutLine/Programs");
    if (!programs) return outline;
    // Set once the Programs element is found, so an outline without programs differs from one that
    // could not be read.
    outline.Readable = true;
    int position = 0;
    for (xml::Node entry = programs.FirstChild(); entry; entry = entry.NextSibling()) {
      OutlineProgram& program = outline.Programs.emplace_back();
      program.Position = ++position;
      program.Id = std::string(entry.Attribute(kId));
      // Such an entry keeps its position and Id but gets no File, so the Id never becomes part of
      // a path.
      if (!IsPlainProgramId(program.Id)) continue;
      program.File = descriptor.SourceFolder / ("Prg_" + program.Id + ".xml");
      std::error_code error;
      program.Exists = std::filesystem::exists(program.File, error);
    }
  } catch (const std::exception&) {
    // An outline that cannot be read is told by the run itself.
  }
  return outline;
}

}  // namespace tavelin
