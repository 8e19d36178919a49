#include "refinements/record_main_lines.h"

#include "conversion/task_logic.h"

namespace tavelin {

std::vector<xml::Node> CollectLines(xml::Node logicLines) {
  std::vector<xml::Node> lines;
  for (xml::Node line = logicLines.FirstChild(); line; line = line.NextSibling())
    if (line.Name() == kLogicLine) lines.push_back(line);
  return lines;
}

bool IsKind(xml::Node line, std::string_view kind) {
  return OperationKind(line) == kind;
}

bool IsIfLine(xml::Node line) {
  return IsKind(line, kBlock) && OperationOf(line).Attribute(kType) == kBlockIf;
}

bool IsMarkedControlSelect(xml::Node line) {
  return IsKind(line, kSelect) && line.Mark() == kControlSelectMark;
}

BlockLineKind BlockLineKindOf(xml::Node line) {
  const std::string_view kind = OperationKind(line);
  if (kind == kSelect) return BlockLineKind::Select;
  if (kind == kEndBlock) return BlockLineKind::EndBlock;
  if (kind != kBlock) return BlockLineKind::Other;
  const std::string_view type = OperationOf(line).Attribute(kType);
  if (type == kBlockIf) return BlockLineKind::If;
  return type == kBlockElse ? BlockLineKind::Else : BlockLineKind::OtherBlock;
}

std::vector<int> MatchIfBlockEnds(const std::vector<xml::Node>& lines) {
  std::vector<int> ends(lines.size(), -1);
  std::vector<int> open;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    if (IsIfLine(lines[i])) {
      open.push_back(i);
    } else if (IsKind(lines[i], kEndBlock) && !open.empty()) {
      ends[open.back()] = i;
      open.pop_back();
    }
  }
  return ends;
}

xml::Node AppendNewLine(xml::Node logicLines, std::string_view kind) {
  xml::Node line = logicLines.AppendChild(kLogicLine);
  line.AppendChild(kind);
  return line;
}

void ArrangeLines(xml::Node logicLines, const std::vector<xml::Node>& order) {
  for (xml::Node line : order) logicLines.AppendMove(line);
}

}  // namespace tavelin
