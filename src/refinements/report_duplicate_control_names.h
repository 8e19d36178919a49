// Pass 1: logs every control whose non-blank Control Name another control on the same form
// (class 0) also carries. Changes nothing; runs also on tasks with the skip mark.
#pragma once

#include "conversion/run.h"

namespace tavelin {

void ReportDuplicateControlNames(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
