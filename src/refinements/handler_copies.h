// Gives the controls of a multi-form task's further forms the handlers of the same
// variable's control on the first form, when they carry another name.
#pragma once

#include "conversion/run.h"

namespace tavelin {

// Pass 20; the driver runs it only when the program has changed. Reads the task's TCtrl
// list (run.ControlNames).
void CopyHandlersToFurtherForms(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
