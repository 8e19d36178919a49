// What the reader makes of a project, without converting anything: `tavelin inspect`.
#pragma once

#include <ostream>

#include "conversion/run.h"

namespace tavelin {

enum class InspectResult {
  Read,                // every program file was read
  SomeProgramsUnread,  // some program file could not be read; the others were shown
  ProjectUnread,       // the project-wide files or the outline could not be read
};

// Reads the project at run.SourceFolder exactly as the driver does (no passes, no writes)
// and prints per program its tasks, variables, Record Main selects and controls; a program
// file that could not be read is listed with the reason, its message shown, and the others
// are still read. With `onlyProgram` > 0 only the program at that outline position is printed.
InspectResult InspectProject(ConversionRun& run, std::ostream& out, int onlyProgram = 0);

}  // namespace tavelin
