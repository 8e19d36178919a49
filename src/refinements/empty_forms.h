// Moves the operations of a Record Main that feeds no control into one logic unit, since
// the Record Main conversion has no control to hang them on.
#pragma once

#include "conversion/run.h"

namespace tavelin {

// The target follows the setting ConvertEmptyForms: the Task Prefix, or a new logic unit.
// Runs unless that setting is "Ignore".
void MoveOperationsOfEmptyForms(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
