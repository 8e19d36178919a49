// Pass 25 (only without FixBlankControlNames): takes back the generated Control Names
// that no handler uses, from the file (each control's ControlName property becomes what it
// was before the name was given) and from the log.
#pragma once

#include "conversion/run.h"

namespace tavelin {

void WithdrawUnusedGeneratedNames(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
