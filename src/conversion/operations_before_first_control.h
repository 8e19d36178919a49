// The Record Main operations before the first control select: they go to the first
// control's Control Prefix and Control Suffix, the Record Prefix and the first control's
// Zoom handler; Zoom operations that can never run are marked for deletion.
#pragma once

#include "conversion/run.h"
#include "xml/document.h"

namespace tavelin {

void ConvertOperationsBeforeFirstControl(ConversionRun& run, int programNo, int taskNo,
                                         xml::Node taskLogic);

}  // namespace tavelin
