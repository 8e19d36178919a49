#include "conversion/block_shape.h"

#include <utility>

#include "conversion/task_logic.h"

namespace tavelin {

LineKind KindOfLine(xml::Node logicLine) {
  xml::Node operation = OperationOf(logicLine);
  return KindOfOperation(operation, operation.Name());
}

LineKind KindOfOperation(xml::Node operation, std::string_view kind) {
  if (!operation) return LineKind::Remark;
  if (kind == kRemark) return LineKind::Remark;
  if (kind == kEndBlock) return LineKind::EndBlock;
  if (kind != kBlock) return LineKind::Other;
  const std::string_view type = operation.Attribute(kType);
  if (type == kBlockIf) return LineKind::If;
  if (type == kBlockElse) return LineKind::Else;
  return LineKind::Other;
}

BlockShape ShapeOfLines(const std::vector<xml::Node>& lines) {
  std::vector<LineKind> kinds;
  kinds.reserve(lines.size());
  for (xml::Node line : lines) kinds.push_back(KindOfLine(line));
  return ShapeOfKinds(std::move(kinds));
}

BlockShape ShapeOfKinds(std::vector<LineKind> kinds) {
  BlockShape shape;
  const int count = static_cast<int>(kinds.size());
  shape.Kinds = std::move(kinds);
  shape.BlockEnd.assign(count, -1);
  shape.OwnerIf.assign(count, -1);
  std::vector<int> openIfs;
  for (int i = 0; i < count; ++i) {
    const LineKind kind = shape.Kinds[i];
    if (kind == LineKind::If) {
      openIfs.push_back(i);
    } else if (kind == LineKind::Else || kind == LineKind::EndBlock) {
      if (openIfs.empty()) {
        shape.WellFormed = false;
        continue;
      }
      shape.OwnerIf[i] = openIfs.back();
      if (kind == LineKind::EndBlock) {
        shape.BlockEnd[openIfs.back()] = i;
        openIfs.pop_back();
      }
    }
  }
  if (!openIfs.empty()) shape.WellFormed = false;
  return shape;
}

}  // namespace tavelin
