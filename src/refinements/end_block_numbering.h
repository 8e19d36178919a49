// Writes EndBlock and EndBlockSegment of every If, loop and Else block of a task anew, after
// lines have been moved, copied and deleted, and finds out which lines a program's blocks
// refer to.
#pragma once

#include "conversion/run.h"

namespace tavelin {

// Pass 19; the driver runs it only when the program has changed. The ends refer to the
// closing lines as the run's BlockEnds says: their task line numbers, or their FlowIsn (the
// task line number + 1, as flow numbering gives it). A block without a closing line gets 0.
void NumberEndBlocks(ConversionRun& run, TaskWorkItem& item);

// Before the passes of a program: when at least three of the program's blocks store their
// ends under one scheme and none under the other, the run's BlockEnds follows them whatever
// the file's version says. One walk over the lines of each task.
void FollowTheStoredBlockEnds(ConversionRun& run);

}  // namespace tavelin
