// Decides which tasks the passes may touch.
#pragma once

#include "conversion/run.h"
#include "xml/document.h"

namespace tavelin {

// Marks the TaskLogic with the skip mark when the task is not an online task, has no Record
// Main or Level-M unit, or has Zoom blocks that cross from one control to the next (logged
// as too complex).
void CheckConvertible(ConversionRun& run, int programNo, int taskNo, xml::Node taskLogic);

}  // namespace tavelin
