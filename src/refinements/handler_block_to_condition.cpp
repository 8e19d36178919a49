#include "refinements/handler_block_to_condition.h"

#include <string>

#include "base/text.h"
#include "conversion/conditions.h"
#include "conversion/task_logic.h"

namespace tavelin {

namespace {

bool isGeneratedControlUnit(xml::Node unit) {
  return unit.Name() == kLogicUnit && unit.Mark() == kHandlerMark && ChildVal(unit, kLevel) == "C";
}

bool isPassedOver(xml::Node line) {
  return IsRemarkOrEmpty(KindOfLine(line));
}

// The last If or Else line before the handler's first other operation. Only it can decide:
// a block before it encloses it, so it ends at the same line or later, and a candidate that
// is followed by more than remarks after its end cannot qualify. A loop is such an other
// operation: its condition is asked again on every round, so it never becomes the handler's
// condition, which is asked once.
xml::Node lastLeadingBlock(xml::Node lines) {
  xml::Node candidate;
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling()) {
    if (isPassedOver(line)) continue;
    const LineKind kind = KindOfLine(line);
    if (kind != LineKind::If && kind != LineKind::Else) break;
    candidate = line;
  }
  return candidate;
}

// A condition the unit can take over: an expression (Exp), or a plain No, which the unit
// keeps as its own No. A plain Yes block guards nothing and simply goes. Other plain
// values (a No written as "78", an expression written into `val`) would be lost with the
// block, so such a block stays.
bool hasTransferableCondition(xml::Node condition) {
  if (!condition) return false;
  std::string_view value = condition.Attribute(kVal);
  if (ParseInt32(condition.Attribute(kExp)) != 0) return true;
  if (value == "Y") return false;
  return value == "N" || value == "89";
}

// The END_BLK that closes `block` when every operation at its own level goes in the
// block's direction, no Else part follows and only remarks come after its end; else nothing.
// A loop at the block's own level is such an operation, and opens a level of its own.
xml::Node findHandlerWideEnd(xml::Node block) {
  const std::string direction(ChildVal(OperationOf(block), kDirection));
  int depth = 0;
  xml::Node end;
  for (xml::Node line = block.NextSibling(); line && !end; line = line.NextSibling()) {
    xml::Node operation = OperationOf(line);
    if (!operation) continue;
    const LineKind kind = KindOfOperation(operation, operation.Name());
    if (kind == LineKind::Else) return {};
    if (kind == LineKind::EndBlock) {
      if (depth == 0)
        end = line;
      else
        --depth;
      continue;
    }
    const bool ownLevel = depth == 0 && kind != LineKind::If;
    if (ownLevel && ChildVal(operation, kDirection) != direction) return {};
    if (OpensLevel(kind)) ++depth;
  }
  if (!end) return {};
  for (xml::Node line = end.NextSibling(); line; line = line.NextSibling())
    if (!isPassedOver(line)) return {};
  return end;
}

void moveBlockConditionToUnit(ConversionRun& run, const TaskWorkItem& item, xml::Node unit) {
  xml::Node lines = unit.FirstChildByName(kLogicLines);
  xml::Node block = lastLeadingBlock(lines);
  if (!block) return;
  xml::Node condition = OperationOf(block).FirstChildByName(kCondition);
  if (!hasTransferableCondition(condition)) return;
  xml::Node end = findHandlerWideEnd(block);
  if (!end) return;
  AddConditionToOperation(run, item.ProgramNo, item.TaskNo, unit, false, condition);
  // The block's lines go: a move into them is told of no more.
  for (xml::Node line : {end, block}) {
    run.MovedLines.Withdraw(run.ConversionLog, line);
    line.Delete();
  }
}

}  // namespace

void MoveHandlerBlockToCondition(ConversionRun& run, TaskWorkItem& item) {
  for (xml::Node unit = item.TaskLogic.FirstChild(); unit; unit = unit.NextSibling())
    if (isGeneratedControlUnit(unit)) moveBlockConditionToUnit(run, item, unit);
}

}  // namespace tavelin
