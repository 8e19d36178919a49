// The project descriptor and the program outline: the input is a descriptor, then (after a
// separator line) the Progs.xml of its source folder, both written into a private folder. Any
// content is read or refused with a ParseError; nothing else escapes.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz_input.h"
#include "project/program_outline.h"
#include "project/project_descriptor.h"
#include "xml/document.h"

using namespace tavelin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const fuzz::PrivateFolder& folder = fuzz::ProcessFolder();
  const std::filesystem::path descriptor =
      folder.Write("Project.ovp", input.Part(fuzz::kFileSeparator));
  folder.Write("Source/Progs.xml", input.Rest());
  std::filesystem::path sourceFolder;
  try {
    const ProjectDescriptor read = ReadProjectDescriptor(descriptor);
    if (read.HasSourceDirectory && read.SourceFolder.empty())
      fuzz::Finding("a descriptor with a source folder value gives no folder");
    sourceFolder = read.SourceFolder;
  } catch (const xml::ParseError&) {
  }
  const ProgramOutline outline = ReadProgramOutline(descriptor);
  const ProgramRange range = ProposeProgramRange(descriptor);
  if (outline.Readable && !outline.Programs.empty() &&
      range.To != std::to_string(outline.Programs.size()))
    fuzz::Finding("the proposed range does not end at the outline's last program");
  // An id never leads a program file out of the source folder.
  for (const OutlineProgram& program : outline.Programs)
    if (!program.File.empty() && program.File.parent_path() != sourceFolder)
      fuzz::Finding("the program id " + program.Id + " leads out of the source folder");
  return 0;
}
