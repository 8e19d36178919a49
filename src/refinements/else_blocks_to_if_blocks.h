// Turns the Else segments of every Record Main If block that directly holds a control
// select into If blocks of their own, so that the block can later be cut at its selects.
#pragma once

#include <vector>

#include "conversion/run.h"

namespace tavelin {

// An If line and its Else lines at its own depth, as positions among a unit's lines.
struct TBlock {
  int IfLine = -1;
  std::vector<int> ElseLines;
};

void ElseBlocksToIfBlocks(ConversionRun& run, TaskWorkItem& item);

// Closes the segment before each Else line of `blocks` (given in line order) with a new
// END_BLK and makes the Else line an If whose condition is a new expression of the task:
// the If's condition and those of the earlier Else lines negated, And the Else line's own.
// `lines` are the children of `logicLines`; they are stale afterwards when this returns
// true (something changed).
bool SplitElseSegments(ConversionRun& run, int programNo, int taskNo, xml::Node task,
                       xml::Node logicLines, const std::vector<xml::Node>& lines,
                       const std::vector<TBlock>& blocks);

}  // namespace tavelin
