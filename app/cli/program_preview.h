// The unified diff of every program file that a run would change: the run is repeated into a
// temporary destination project and the system's `diff -u` compares each file with its
// converted copy.
#pragma once

#include <ostream>

#include "conversion/run.h"

namespace tavelin::cli {

// Converts again what `dryRun` previewed, with its rules and range, into a temporary folder
// removed afterwards, and writes the diffs to `out`. False, told on stderr, when the
// conversion or diff could not run.
bool PrintProgramDiffs(const ConversionRun& dryRun, std::ostream& out);

}  // namespace tavelin::cli
