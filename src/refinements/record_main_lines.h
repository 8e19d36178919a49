// Walking and reshaping the lines of a logic unit by position, for the passes that prepare
// the Record Main. The lines are taken once into a vector so that every pass walks them in
// linear time; reshaping (new lines between old ones) is done in one rearrangement.
#pragma once

#include <string_view>
#include <vector>

#include "xml/document.h"

namespace tavelin {

// The LogicLine children of a LogicLines element, in order.
std::vector<xml::Node> CollectLines(xml::Node logicLines);

// The line's operation is of that kind (exact element name).
bool IsKind(xml::Node line, std::string_view kind);
bool IsIfLine(xml::Node line);
// A Select line that the control-select pass marked.
bool IsMarkedControlSelect(xml::Node line);

// What a line is to the walks that match blocks, asked once per line.
enum class BlockLineKind { If, Else, OtherBlock, EndBlock, Select, Other };
BlockLineKind BlockLineKindOf(xml::Node line);

// For every line, the position of the END_BLK that closes the If block it opens; -1 for
// lines that open no If block and for an If block that is never closed. One walk with a
// stack gives the same answers as matching each block on its own.
std::vector<int> MatchIfBlockEnds(const std::vector<xml::Node>& lines);

// Appends to `logicLines` a LogicLine holding a new operation element of that kind and
// returns the LogicLine; ArrangeLines then puts it in its place.
xml::Node AppendNewLine(xml::Node logicLines, std::string_view kind);

// Puts the children of `logicLines` in the order given; `order` must hold every child
// exactly once. Each child is moved to the end in turn, so the cost is linear.
void ArrangeLines(xml::Node logicLines, const std::vector<xml::Node>& order);

}  // namespace tavelin
