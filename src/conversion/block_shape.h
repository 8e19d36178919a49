// The blocks of a stretch of Record Main lines: which line closes which level (an If or a
// loop), which Else and END_BLK lines belong to which block, and whether every block opens
// and closes inside the stretch. The Record Main conversion copies blocks only when they
// are whole.
#pragma once

#include <vector>

#include "conversion/task_logic.h"
#include "xml/document.h"

namespace tavelin {

struct BlockShape {
  std::vector<LineKind> Kinds;
  std::vector<int> BlockEnd;  // for an If or loop line: the index of its END_BLK; -1 otherwise
  // For an Else line: the index of its If; for an END_BLK: of the block it closes; -1 otherwise.
  std::vector<int> Opener;
  // Every block is closed, every END_BLK closes one and every Else lies directly inside an If.
  bool WellFormed = true;
};

// Matches the blocks of `lines` as FindMatchingEndBlock does: an If or a loop opens a level,
// an END_BLK closes the innermost open level, an Else belongs to the If it lies in.
BlockShape ShapeOfLines(const std::vector<xml::Node>& lines);
// The same, from the kinds of the lines, for a caller that classified them as it walked.
BlockShape ShapeOfKinds(std::vector<LineKind> kinds);

}  // namespace tavelin
