// Gives the controls of a multi-form task's further forms the handlers of the same
// variable's control on the first form, when they carry another name.
#pragma once

#include "conversion/run.h"

namespace tavelin {

// Pass 20; the driver runs it only when the program has changed. Reads the task's TCtrl
// list (run.ControlNames). It runs after the end-of-block numbering, so the block ends of a
// task that gets copies are numbered again.
void CopyHandlersToFurtherForms(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
