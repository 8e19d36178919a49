/*
 * Matches blocks in one pass, with a stack of the indexes of the levels still open. The kinds If,
 * Else, EndBlock give Opener -1, 0, 0 and BlockEnd 2, -1, -1. A line without a matching block
 * clears WellFormed, but the scan goes on past it.
 */
#include "conversion/block_shape.h"

#include <utility>

namespace tavelin {

BlockShape ShapeOfLines(const std::vector<xml::Node>& lines) {
  std::vector<LineKind> kinds;
  kinds.reserve(lines.size());
  for (xml::Node line : lines) kinds.push_back(KindOfLine(line));
  return ShapeOfKinds(std::move(kinds));
}

BlockShape ShapeOfKinds(std::vector<LineKind> kinds) {
  BlockShape shape;
  // Read before the move below, which takes the content out of `kinds`.
  const int count = static_cast<int>(kinds.size());
  shape.Kinds = std::move(kinds);
  shape.BlockEnd.assign(count, -1);
  shape.Opener.assign(count, -1);
  std::vector<int> open;
  for (int i = 0; i < count; ++i) {
    const LineKind kind = shape.Kinds[i];
    if (OpensLevel(kind)) {
      open.push_back(i);
    } else if (kind == LineKind::Else || kind == LineKind::EndBlock) {
      // An Else part belongs to an If: one that stands directly in a loop has none.
      const bool orphan =
          open.empty() || (kind == LineKind::Else && shape.Kinds[open.back()] != LineKind::If);
      if (orphan) {
        shape.WellFormed = false;
        continue;
      }
      shape.Opener[i] = open.back();
      if (kind == LineKind::EndBlock) {
        shape.BlockEnd[open.back()] = i;
        open.pop_back();
      }
    }
  }
  // Blocks still open here keep a BlockEnd of -1.
  if (!open.empty()) shape.WellFormed = false;
  return shape;
}

}  // namespace tavelin
