#include "conversion/operations_before_first_control.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"
#include "conversion/block_shape.h"
#include "conversion/conditions.h"
#include "conversion/handlers.h"
#include "conversion/task_logic.h"
#include "log/log_entries.h"
#include "repository/lookups.h"

namespace tavelin {

namespace {

constexpr std::string_view kNextFieldEventCondition = "KbGet(1)='Next Field'EVENT";
constexpr std::string_view kZoomAfter = "J";
constexpr std::string_view kZoomBefore = "Z";

struct BlockFlow {
  std::string Modifier;
  std::string Direction;
};

// The lines before the first control select and what has been made of them so far.
struct Region {
  ConversionRun& Run;
  int ProgramNo;
  int TaskNo;
  xml::Node TaskLogic;
  std::string ControlName;
  std::vector<xml::Node> Lines;
  BlockShape Shape;
  std::vector<std::vector<int>> AttachedRemarks = {};
  // Read from a line's Modifier and Direction; a line without one keeps the value last read.
  std::string ModifierValue = {};
  std::string DirectionValue = {};
  xml::Node ControlPrefix = {};
  xml::Node ControlSuffix = {};
  xml::Node RecordPrefix = {};
  int SuffixInserted = 0;
  bool Changed = false;
};

// A line that does something: not a data-view line, not a remark.
bool isReal(xml::Node line) {
  const LineKind kind = KindOfLine(line);
  return !IsRemarkOrEmpty(kind) && !IsDataViewKind(kind);
}

bool isMarkedForDeletion(xml::Node line) {
  return line.Mark() == kDeleteMark;
}

bool isStructural(LineKind kind) {
  return kind == LineKind::Else || kind == LineKind::EndBlock;
}

const std::string& readModifier(Region& region, int index) {
  if (xml::Node modifier = OperationOf(region.Lines[index]).FirstChildByName(kModifier))
    region.ModifierValue = std::string(modifier.Attribute(kVal));
  return region.ModifierValue;
}

const std::string& readDirection(Region& region, int index) {
  if (xml::Node direction = OperationOf(region.Lines[index]).FirstChildByName(kDirection))
    region.DirectionValue = std::string(direction.Attribute(kVal));
  return region.DirectionValue;
}

void startModifierValue(Region& region) {
  for (int i = static_cast<int>(region.Lines.size()) - 1; i >= 0; --i) {
    xml::Node line = region.Lines[i];
    if (!isReal(line) || OperationKind(line) == kBlock) continue;
    if (xml::Node modifier = OperationOf(line).FirstChildByName(kModifier)) {
      region.ModifierValue = std::string(modifier.Attribute(kVal));
      return;
    }
  }
}

void markUnreachable(Region& region, int index) {
  xml::Node line = region.Lines[index];
  if (isMarkedForDeletion(line)) return;
  line.SetMark(kDeleteMark);
  LogUnreachableOperationRemoved(region.Run.Log(), line.OperationNumber(), OperationKind(line));
  region.Changed = true;
}

// Marks a whole block; the data-view lines inside it stay where they are.
void markUnreachableBlock(Region& region, int blockIndex) {
  for (int i = blockIndex; i <= region.Shape.BlockEnd[blockIndex]; ++i)
    if (!IsDataViewKind(region.Shape.Kinds[i])) markUnreachable(region, i);
}

// Before the first control no control can be zoomed on yet: a Zoom After operation here
// never runs.
void markZoomAfterOperations(Region& region) {
  for (int i = 0; i < static_cast<int>(region.Lines.size()); ++i) {
    if (!isReal(region.Lines[i]) || readModifier(region, i) != kZoomAfter) continue;
    const LineKind kind = region.Shape.Kinds[i];
    if (isStructural(kind)) continue;  // Else and END_BLK lines go with their block
    if (OpensLevel(kind))
      markUnreachableBlock(region, i);
    else
      markUnreachable(region, i);
  }
}

// A Zoom Before operation runs only when nothing real follows it before the first control.
void markZoomBeforeOperations(Region& region) {
  int lastReal = -1;
  for (int i = 0; i < static_cast<int>(region.Lines.size()); ++i)
    if (isReal(region.Lines[i])) lastReal = i;
  for (int i = 0; i < static_cast<int>(region.Lines.size()); ++i) {
    if (!isReal(region.Lines[i]) || readModifier(region, i) != kZoomBefore) continue;
    const LineKind kind = region.Shape.Kinds[i];
    if (isStructural(kind) || isMarkedForDeletion(region.Lines[i])) continue;
    if (OpensLevel(kind)) {
      if (lastReal > region.Shape.BlockEnd[i]) markUnreachableBlock(region, i);
    } else if (lastReal > i) {
      markUnreachable(region, i);
    }
  }
}

void attachRemarks(Region& region) {
  region.AttachedRemarks.assign(region.Lines.size(), {});
  std::vector<int> pending;
  for (int i = 0; i < static_cast<int>(region.Lines.size()); ++i) {
    xml::Node line = region.Lines[i];
    if (isMarkedForDeletion(line)) continue;
    const std::string_view kind = OperationKind(line);
    if (kind == kRemark) {
      xml::Node remark = OperationOf(line);
      if (ChildVal(remark, kType) != "2") continue;
      if (IsBlank(ChildVal(remark, kText)))
        pending.clear();
      else
        pending.push_back(i);
      continue;
    }
    if (kind == kSelect || kind == "LNK" || kind == "END_LINK") continue;
    region.AttachedRemarks[i] = std::move(pending);
    pending.clear();
  }
}

void setDirectionIfPresent(xml::Node copiedLine, std::string_view direction) {
  if (xml::Node child = OperationOf(copiedLine).FirstChildByName(kDirection))
    child.SetAttribute(kVal, direction);
}

// --- The Zoom handler of the first control.

void copyZoomBeforeBlock(Region& region, int blockIndex, xml::Node handler, xml::Node lines) {
  const int blockEnd = region.Shape.BlockEnd[blockIndex];
  // A loop repeats its lines, and an Else part needs its If: such a block is copied whole,
  // condition and all. Otherwise the If's condition becomes the handler's.
  bool whole = region.Shape.Kinds[blockIndex] == LineKind::Loop;
  for (int i = blockIndex + 1; i < blockEnd && !whole; ++i)
    whole = region.Shape.Kinds[i] == LineKind::Else;
  xml::Node condition = OperationOf(region.Lines[blockIndex]).FirstChildByName(kCondition);
  if (!whole && condition)
    AddConditionToOperation(region.Run, region.ProgramNo, region.TaskNo, handler, false, condition);
  const int from = whole ? blockIndex : blockIndex + 1;
  const int to = whole ? blockEnd : blockEnd - 1;
  auto isCopied = [&](int i) {
    return i >= from && i <= to && OperationKind(region.Lines[i]) != kSelect &&
           !isMarkedForDeletion(region.Lines[i]);
  };
  for (int i = from; i <= to; ++i) {
    if (!isCopied(i)) continue;
    for (int remark : region.AttachedRemarks[i])
      if (!isCopied(remark)) lines.AppendCopy(region.Lines[remark]);
    lines.AppendCopy(region.Lines[i]);
  }
}

void copyZoomBeforeOperation(Region& region, int index, xml::Node handler, xml::Node lines) {
  for (int remark : region.AttachedRemarks[index]) lines.AppendCopy(region.Lines[remark]);
  xml::Node copy = OperationOf(lines.AppendCopy(region.Lines[index]));
  xml::Node condition = OperationOf(region.Lines[index]).FirstChildByName(kCondition);
  if (!condition || condition.Attribute(kExp).empty()) return;
  AddConditionToOperation(region.Run, region.ProgramNo, region.TaskNo, handler, false, condition);
  xml::Node copiedCondition = copy.FirstChildByName(kCondition);
  if (copiedCondition.AttributeCount() > 0 && copiedCondition.AttributeName(0) == kExp)
    copiedCondition.RemoveAttribute(kExp);
  copiedCondition.SetAttribute(kVal, "Y");
}

void moveZoomBeforeOperation(Region& region, int index) {
  if (region.ControlName.empty()) return;
  xml::Node operation = OperationOf(region.Lines[index]);
  if (xml::Node modifier = operation.FirstChildByName(kModifier)) modifier.SetAttribute(kVal, "B");
  xml::Node handler =
      FindOrCreateHandler(region.Run, region.TaskLogic, "H", "U", true, region.ControlName);
  SetZoomEventTrigger(region.Run, handler);
  xml::Node lines = GetOrCreateLogicLines(handler);
  if (OpensLevel(region.Shape.Kinds[index]))
    copyZoomBeforeBlock(region, index, handler, lines);
  else
    copyZoomBeforeOperation(region, index, handler, lines);
  if (region.Run.Settings.AddNextFieldToZoomBefore) AppendNextFieldRaise(region.Run, lines);
  region.Changed = true;
}

// --- The three targets.

// The Control Prefix runs only when the control is entered by the Next Field event: the
// condition that says so becomes the unit's one condition. A Control Prefix of the user's own
// whose condition is an expression runs when both hold; one that never runs stays so.
void addNextFieldCondition(Region& region, xml::Node controlPrefix) {
  xml::Node task = region.TaskLogic.Parent();
  xml::Node expressions = task.FirstChildByName(kExpressions);
  if (!expressions) expressions = task.AppendChild(kExpressions);
  // A fresh id: the number of expressions may already be the id of one of them.
  const int id = GetLastExpressionId(expressions) + 1;
  AppendNewExpression(expressions, id, kNextFieldEventCondition).SetMark(kAddedExpressionMark);
  const int number = expressions.ChildCount();
  xml::Node condition = controlPrefix.FirstChildByName(kCondition);
  if (!condition) condition = controlPrefix.AppendChild(kCondition);
  const std::string_view current = condition.Attribute(kVal);
  if (current.empty() || current == kUnitConditionYes) {
    condition.SetAttribute(kVal, std::string("-").append(std::to_string(number)));
  } else if (ParseInt32(current) < 0) {
    xml::Document given;
    given.CreateRoot(kCondition).SetAttribute(kExp, std::to_string(number));
    AddConditionToOperation(region.Run, region.ProgramNo, region.TaskNo, controlPrefix, false,
                            given.Root());
  }
}

// The entry of a move tells of the line the operation went to, until a later pass deletes it.
void recordMove(Region& region, xml::Node copiedLine, int entryIndex) {
  region.Run.MovedLines.Record(copiedLine, static_cast<std::size_t>(entryIndex));
}

void copyToControlPrefix(Region& region, int index) {
  if (!region.ControlPrefix) {
    region.ControlPrefix =
        FindOrCreateHandler(region.Run, region.TaskLogic, "C", "P", true, region.ControlName);
    addNextFieldCondition(region, region.ControlPrefix);
  }
  xml::Node lines = GetOrCreateLogicLines(region.ControlPrefix);
  for (int remark : region.AttachedRemarks[index]) lines.AppendCopy(region.Lines[remark]);
  xml::Node copy = lines.AppendCopy(region.Lines[index]);
  setDirectionIfPresent(copy, "F");
  xml::Node line = region.Lines[index];
  recordMove(region, copy,
             LogOperationMovedToControlPrefix(region.Run.Log(), line.OperationNumber(),
                                              OperationKind(line)));
}

void copyToControlSuffix(Region& region, int index) {
  if (!region.ControlSuffix)
    region.ControlSuffix =
        FindOrCreateHandler(region.Run, region.TaskLogic, "C", "S", true, region.ControlName);
  xml::Node lines = GetOrCreateLogicLines(region.ControlSuffix);
  xml::Node copy = lines.InsertCopy(0, region.Lines[index]);
  setDirectionIfPresent(copy, "B");
  int position = 0;
  for (int remark : region.AttachedRemarks[index])
    lines.InsertCopy(position++, region.Lines[remark]);
  region.SuffixInserted += position + 1;
  xml::Node line = region.Lines[index];
  recordMove(region, copy,
             LogOperationMovedToControlSuffix(region.Run.Log(), line.OperationNumber(),
                                              OperationKind(line)));
}

xml::Node appendMarkedLine(xml::Node lines, std::string_view operation) {
  xml::Node line = lines.AppendChild(kLogicLine);
  line.SetMark(kRecordPrefixMark);
  return line.AppendChild(operation);
}

void copyToRecordPrefix(Region& region, int index) {
  if (!region.RecordPrefix) {
    region.RecordPrefix = FindOrCreateHandler(region.Run, region.TaskLogic, "R", "P", true, "");
    xml::Node lines = GetOrCreateLogicLines(region.RecordPrefix);
    // A BLOCK always has a Condition, a Modifier and a Direction, in that order.
    xml::Node block = appendMarkedLine(lines, kBlock);
    block.AddAttribute(kType, kBlockIf);
    block.AppendChild(kCondition).AddAttribute(kVal, "Y");
    block.AppendChild(kModifier).AddAttribute(kVal, "B");
    block.AppendChild(kDirection).AddAttribute(kVal, "C");
    appendMarkedLine(lines, kEndBlock);
  }
  // Into the generated block: appended, then exchanged with the END_BLK that closes it.
  xml::Node lines = GetOrCreateLogicLines(region.RecordPrefix);
  xml::Node blockEnd = lines.LastChild();
  xml::Node copy = lines.AppendCopy(region.Lines[index]);
  xml::Node::Exchange(blockEnd, copy);
  setDirectionIfPresent(copy, "F");
  xml::Node line = region.Lines[index];
  recordMove(region, copy,
             LogOperationMovedToRecordPrefix(region.Run.Log(), line.OperationNumber(),
                                             OperationKind(line)));
}

bool goesForward(std::string_view d, const ConversionRun& run) {
  return d == "F" || (d == "C" && run.CombineForward);
}
bool goesBackward(std::string_view d, const ConversionRun& run) {
  return d == "B" || (d == "C" && run.CombineBackward);
}
bool isStepModifier(std::string_view m) {
  return m != "F" && m != kZoomBefore;
}

void distribute(Region& region) {
  const ConversionRun& run = region.Run;
  std::vector<BlockFlow> openBlocks;
  for (int i = 0; i < static_cast<int>(region.Lines.size()); ++i) {
    xml::Node line = region.Lines[i];
    if (!isReal(line) || isMarkedForDeletion(line)) continue;
    std::string m = readModifier(region, i);
    std::string d = readDirection(region, i);
    const LineKind kind = region.Shape.Kinds[i];
    // Else and END_BLK lines take the flow of their block, so every target gets whole blocks.
    if (isStructural(kind) && !openBlocks.empty()) {
      m = openBlocks.back().Modifier;
      d = openBlocks.back().Direction;
    }
    if (m == kZoomBefore) {
      moveZoomBeforeOperation(region, i);
      return;
    }
    if (OpensLevel(kind)) openBlocks.push_back({m, d});
    const bool open = !openBlocks.empty();
    const std::string bm = open ? openBlocks.back().Modifier : "";
    const std::string bd = open ? openBlocks.back().Direction : "";
    if (goesForward(d, run) && isStepModifier(m) &&
        (!open || (goesForward(bd, run) && isStepModifier(bm))))
      copyToControlPrefix(region, i);
    if (goesBackward(d, run) && isStepModifier(m) &&
        (!open || (goesBackward(bd, run) && isStepModifier(bm))))
      copyToControlSuffix(region, i);
    if ((m == "F" || m == "B") && d != "B" &&
        (!open || ((bm == "F" || bm == "B") && (bd == "F" || bd == "C"))))
      copyToRecordPrefix(region, i);
    if (kind == LineKind::EndBlock && open) openBlocks.pop_back();
  }
}

// --- Block order in the Control Suffix.

// Puts the lines of [from, to) in mirrored block order into `order`: the parts of an If
// block split by its Else lines come back in their original order, each part mirrored; a
// loop is one part.
void collectMirroredParts(const std::vector<xml::Node>& lines, const BlockShape& shape, int from,
                          int to, std::vector<xml::Node>& order) {
  for (int i = from; i < to; ++i) {
    if (!OpensLevel(shape.Kinds[i])) {
      order.push_back(lines[i]);
      continue;
    }
    const int blockEnd = shape.BlockEnd[i];
    std::vector<std::pair<int, int>> parts;  // [from, to) ranges; Else lines are 1-line parts
    int start = i + 1;
    for (int j = i + 1; j < blockEnd; ++j) {
      if (OpensLevel(shape.Kinds[j])) {
        j = shape.BlockEnd[j];
      } else if (shape.Kinds[j] == LineKind::Else && shape.Opener[j] == i) {
        parts.push_back({start, j});
        parts.push_back({j, j + 1});
        start = j + 1;
      }
    }
    parts.push_back({start, blockEnd});
    order.push_back(lines[i]);
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
      collectMirroredParts(lines, shape, part->first, part->second, order);
    order.push_back(lines[blockEnd]);
    i = blockEnd;
  }
}

// The lines inserted at the top of the Control Suffix stand in reverse order, so each
// END_BLK precedes the BLOCK it closes: exchange them, and restore the order of the Else parts.
void repairSuffixBlocks(Region& region) {
  if (region.SuffixInserted == 0) return;
  xml::Node suffixLines = GetOrCreateLogicLines(region.ControlSuffix);
  std::vector<xml::Node> lines;
  for (xml::Node line = suffixLines.FirstChild();
       line && static_cast<int>(lines.size()) < region.SuffixInserted; line = line.NextSibling())
    lines.push_back(line);
  std::vector<xml::Node> openEnds;
  bool hasElse = false;
  for (xml::Node line : lines) {
    const LineKind kind = KindOfLine(line);
    hasElse = hasElse || kind == LineKind::Else;
    if (kind == LineKind::EndBlock) {
      openEnds.push_back(line);
    } else if (OpensLevel(kind) && !openEnds.empty()) {
      xml::Node::Exchange(line, openEnds.back());
      openEnds.pop_back();
    }
  }
  if (!hasElse) return;
  lines.clear();
  for (xml::Node line = suffixLines.FirstChild();
       line && static_cast<int>(lines.size()) < region.SuffixInserted; line = line.NextSibling())
    lines.push_back(line);
  const BlockShape shape = ShapeOfLines(lines);
  if (!shape.WellFormed) return;
  std::vector<xml::Node> order;
  collectMirroredParts(lines, shape, 0, static_cast<int>(lines.size()), order);
  for (int i = 0; i < static_cast<int>(order.size()); ++i) suffixLines.InsertMove(i, order[i]);
}

}  // namespace

void ConvertOperationsBeforeFirstControl(ConversionRun& run, int programNo, int taskNo,
                                         xml::Node taskLogic) {
  xml::Node recordMain = GetRecordMainLogicLines(taskLogic);
  if (!recordMain) return;
  Region region{.Run = run,
                .ProgramNo = programNo,
                .TaskNo = taskNo,
                .TaskLogic = taskLogic,
                .ControlName = {},
                .Lines = {},
                .Shape = {}};
  bool foundControl = false;
  for (xml::Node line = recordMain.FirstChild(); line; line = line.NextSibling()) {
    if (OperationKind(line) == kSelect) {
      xml::Node select = OperationOf(line);
      const int fieldId = ParseInt32(select.Attribute(kFieldId));
      const std::string_view name = select.Attribute("Name");
      if (IsControlSelect(run, programNo, taskNo, fieldId, name)) {
        region.ControlName = GetSelectControlName(run, programNo, taskNo, fieldId, name);
        foundControl = true;
        break;
      }
    }
    region.Lines.push_back(line);
  }
  if (!foundControl) return;
  region.Shape = ShapeOfLines(region.Lines);
  // Blocks are moved only whole (the Record Main conversion reports the task otherwise).
  if (!region.Shape.WellFormed) return;
  startModifierValue(region);
  markZoomAfterOperations(region);
  markZoomBeforeOperations(region);
  attachRemarks(region);
  region.DirectionValue.clear();
  distribute(region);
  repairSuffixBlocks(region);
  if (region.Changed || region.ControlPrefix || region.ControlSuffix || region.RecordPrefix)
    run.ProgramChanged = true;
}

}  // namespace tavelin
