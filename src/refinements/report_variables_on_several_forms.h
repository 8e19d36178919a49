// Pass 6 (only with FixBlankControlNames): logs every control select whose variable is
// shown on more than one form of class 0 of a multi-form task.
#pragma once

#include "conversion/run.h"

namespace tavelin {

void ReportVariablesOnSeveralForms(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
