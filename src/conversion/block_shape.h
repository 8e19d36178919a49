// The If blocks of a stretch of Record Main lines: which line closes which If, which Else
// and END_BLK lines belong to which If, and whether every block opens and closes inside
// the stretch. The Record Main conversion copies blocks only when they are whole.
#pragma once

#include <string_view>
#include <vector>

#include "xml/document.h"

namespace tavelin {

enum class LineKind { Remark, If, Else, EndBlock, Other };

// A line without an operation element counts as a remark: it does nothing.
LineKind KindOfLine(xml::Node logicLine);
// The same for a line whose operation element (or nothing) and its name are at hand.
LineKind KindOfOperation(xml::Node operation, std::string_view name);

struct BlockShape {
  std::vector<LineKind> Kinds;
  std::vector<int> BlockEnd;  // for an If line: the index of its END_BLK; -1 otherwise
  std::vector<int> OwnerIf;   // for an Else or END_BLK line: the index of its If; -1 otherwise
  // Every If is closed, every END_BLK closes an If and every Else lies inside one.
  bool WellFormed = true;
};

// Matches the blocks of `lines` as FindMatchingEndBlock does: an If opens a level, an
// END_BLK closes the innermost open If, an Else belongs to it.
BlockShape ShapeOfLines(const std::vector<xml::Node>& lines);
// The same, from the kinds of the lines, for a caller that classified them as it walked.
BlockShape ShapeOfKinds(std::vector<LineKind> kinds);

}  // namespace tavelin
