// Sets the tabbing order of a task's GUI forms.
#pragma once

#include "conversion/run.h"

namespace tavelin {

// Pass 24: every form of model "FORM_GUI0" gets _TabbingOrder "2".
void SetFormTabbingOrder(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
