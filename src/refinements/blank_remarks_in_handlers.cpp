#include "refinements/blank_remarks_in_handlers.h"

#include "base/text.h"
#include "conversion/task_logic.h"

namespace tavelin {

namespace {

bool isBlankRemark(xml::Node line) {
  return OperationKind(line) == kRemark && IsBlank(ChildVal(OperationOf(line), kText));
}

bool isBlockBoundary(xml::Node line) {
  std::string_view kind = OperationKind(line);
  return kind == kBlock || kind == kEndBlock;
}

// A blank remark goes when it opens or closes the handler, or stands next to a block
// boundary (after one only from the third line on).
bool isNeedlessBlankRemark(xml::Node line, int position) {
  if (!isBlankRemark(line)) return false;
  xml::Node next = line.NextSibling();
  if (position == 0 || !next) return true;
  if (isBlockBoundary(next)) return true;
  return position >= 2 && isBlockBoundary(line.PreviousSibling());
}

// Deletes the first needless blank remark again and again, starting over after each
// deletion. A deletion changes only the neighbours and positions from the line before it
// on, so starting over from that line gives the same result in one walk.
void removeNeedlessBlankRemarks(xml::Node lines) {
  xml::Node line = lines.FirstChild();
  int position = 0;
  while (line) {
    if (!isNeedlessBlankRemark(line, position)) {
      line = line.NextSibling();
      ++position;
      continue;
    }
    xml::Node previous = line.PreviousSibling();
    line.Delete();
    if (previous) {
      line = previous;
      --position;
    } else {
      line = lines.FirstChild();
      position = 0;
    }
  }
}

bool isGeneratedControlUnit(xml::Node unit) {
  return unit.Name() == kLogicUnit && unit.Mark() == kHandlerMark && ChildVal(unit, kLevel) == "C";
}

}  // namespace

void RemoveBlankRemarksInHandlers(ConversionRun&, TaskWorkItem& item) {
  for (xml::Node unit = item.TaskLogic.FirstChild(); unit; unit = unit.NextSibling()) {
    if (!isGeneratedControlUnit(unit)) continue;
    if (xml::Node lines = unit.FirstChildByName(kLogicLines)) removeNeedlessBlankRemarks(lines);
  }
}

}  // namespace tavelin
