// What the reader makes of a project, without converting anything: `tavelin inspect`.
#pragma once

#include <ostream>

#include "conversion/run.h"

namespace tavelin {

// Reads the project at run.SourceFolder exactly as the driver does (no passes, no writes)
// and prints per program its tasks, variables, Record Main selects and controls. With
// `onlyProgram` > 0 only the program at that outline position is printed. False when a
// file could not be read (the message has been shown).
bool InspectProject(ConversionRun& run, std::ostream& out, int onlyProgram = 0);

}  // namespace tavelin
