// Pass 5: gives every control of a control select whose Control Name is blank a name
// unique on its form, and builds the task's multi-form control list (TCtrl).
#pragma once

#include "conversion/run.h"

namespace tavelin {

void NameBlankControls(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
