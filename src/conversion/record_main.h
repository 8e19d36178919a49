// The Record Main conversion: the operations between two control selects move into the
// Control Verification handlers of the controls around them (forward copies in order,
// backward copies mirrored), Zoom operations into handlers of the global Zoom event.
#pragma once

#include <string>
#include <vector>

#include "conversion/block_shape.h"
#include "conversion/handlers.h"
#include "conversion/run.h"
#include "xml/document.h"

namespace tavelin {

// Converts the Record Main of one task; afterwards deletes the task's Level-M unit.
void ConvertRecordMain(ConversionRun& run, int programNo, int taskNo, xml::Node taskLogic);

// Distributes the lines of one segment (the Record Main lines strictly between the control
// selects of `currentName` and `nextName`, data-view lines left out, with their block shape)
// into handlers, looked up through `handlers`, which serves all the segments of one task.
void DistributeControlSegment(ConversionRun& run, int programNo, int taskNo,
                              HandlerFinder& handlers, const std::string& nextName,
                              const std::string& currentName,
                              const std::vector<xml::Node>& segmentLines, BlockShape shape);

// Pass 11: ConvertRecordMain on one work item.
void RecordMainConversionPass(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
