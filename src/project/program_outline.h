// The program outline of a project as a front end needs it before and after a run: how many
// programs it lists, and which of their files are missing from the source folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavelin {

struct OutlineProgram {
  int Position = 0;  // 1-based, in outline order
  std::string Id;
  std::filesystem::path File;  // empty when the id is not a plain file name
  bool Exists = false;
};

struct ProgramOutline {
  // False when the descriptor, its source folder's Progs.xml or the outline element in it
  // cannot be read; a run then converts no program.
  bool Readable = false;
  std::vector<OutlineProgram> Programs;
};

// The outline of the project that `descriptorFile` (.ovp) names.
ProgramOutline ReadProgramOutline(const std::filesystem::path& descriptorFile);

}  // namespace tavelin
