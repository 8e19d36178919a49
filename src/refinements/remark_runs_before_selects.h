// Sets the remark runs that lead up to a Select (or to the end of the Record Main) to
// type 0, so that the empty-forms pass does not take them for operations' remarks.
#pragma once

#include "conversion/run.h"

namespace tavelin {

void RewriteRemarkRunTypes(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
