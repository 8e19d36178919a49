// Walking and reshaping the lines of a logic unit by position, for the passes that prepare
// the Record Main. The lines are taken once into a vector so that every pass walks them in
// linear time; reshaping (new lines between old ones) is done in one rearrangement.
#pragma once

#include <string_view>
#include <vector>

#include "xml/document.h"

namespace tavelin {

// The line's operation is of that kind (exact element name).
bool IsKind(xml::Node line, std::string_view kind);
// A Select line that the control-select pass marked.
bool IsMarkedControlSelect(xml::Node line);

// Appends to `logicLines` a LogicLine holding a new operation element of that kind and
// returns the LogicLine; ArrangeLines then puts it in its place.
xml::Node AppendNewLine(xml::Node logicLines, std::string_view kind);

// Puts the children of `logicLines` in the order given; `order` must hold every child
// exactly once. Each child is moved to the end in turn, so the cost is linear.
void ArrangeLines(xml::Node logicLines, const std::vector<xml::Node>& order);

}  // namespace tavelin
