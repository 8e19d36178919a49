// DistributeControlSegment: the lines between two control selects go into the Control
// Verification handlers of the controls around them and into Zoom handlers.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"
#include "conversion/block_shape.h"
#include "conversion/conditions.h"
#include "conversion/handlers.h"
#include "conversion/record_main.h"
#include "conversion/task_logic.h"
#include "log/log_entries.h"
#include "repository/reading.h"

namespace tavelin {

namespace {

constexpr std::string_view kZoomAfter = "J";
constexpr std::string_view kZoomBefore = "Z";
constexpr std::string_view kForward = "F";
constexpr std::string_view kBackward = "B";
constexpr std::string_view kCombined = "C";
constexpr std::string_view kVerify = "STP";
constexpr std::string_view kVerifyErrorMode = "E";
constexpr std::string_view kRemarkTypeOfComment = "2";

// One line of the segment.
struct TLogicToConvert {
  xml::Node Line;
  std::string_view OperationName;
  // The values of the operation's Modifier and Direction, read once.
  std::string_view Modifier;
  std::string_view Direction;
  bool Removed = false;
  // "F", "B", "C" or nothing: literals, or the line's own Direction value.
  std::string_view ForwardDirection;
  std::string_view BackwardDirection;
  bool ZoomAfter = false;
  bool ZoomBefore = false;
  // Indexes of the remark lines, in order; a part of the segment's `RemarkIndexes`.
  std::span<const int> AttachedRemarks;
  bool MovedToZoomHandler = false;
  bool IsVerifyError = false;
  bool IsLastVerifyError = false;
};

// The last Verify Error of the segment and whether the Verify Revert rule applies.
struct VerifyScan {
  int LastIndex = -1;
  std::string Direction;  // v
  bool RuleApplies = false;
};

struct Segment {
  ConversionRun& Run;
  int ProgramNo;
  int TaskNo;
  HandlerFinder& Handlers;
  const std::string& NextName;
  const std::string& CurrentName;
  const std::vector<xml::Node>& Lines;
  BlockShape Shape;
  std::vector<TLogicToConvert> Entries = {};
  std::vector<int> RemarkIndexes = {};  // the attached remarks of all entries, one after another
  int FirstOperation = 0;               // the first and last lines that are not remarks
  int LastOperation = -1;
  VerifyScan Verify = {};
  xml::Node ForwardUnit = {};
  xml::Node ForwardLines = {};
  int ForwardCountBefore = 0;  // c0
  xml::Node BackwardUnit = {};
  xml::Node BackwardLines = {};
  int BackwardInserted = 0;  // lines inserted at the top of the backward handler
};

std::string_view operationChildVal(xml::Node line, std::string_view child) {
  return ChildVal(OperationOf(line), child);
}

// The `val` of the operation's first Modifier and first Direction child, in one walk.
void readModifierAndDirection(TLogicToConvert& entry, xml::Node operation) {
  const auto [modifier, direction] = reading::FirstChildrenByName(
      operation, std::array<std::string_view, 2>{"Modifier", "Direction"});
  entry.Modifier = modifier.Attribute(kVal);
  entry.Direction = direction.Attribute(kVal);
}

bool isActive(const TLogicToConvert& entry) {
  return !entry.Removed && !entry.ZoomAfter && !entry.ZoomBefore;
}

bool isZoomModifier(std::string_view modifier) {
  return modifier == kZoomAfter || modifier == kZoomBefore;
}

void setZoomFlag(TLogicToConvert& entry, std::string_view modifier) {
  if (modifier == kZoomAfter)
    entry.ZoomAfter = true;
  else
    entry.ZoomBefore = true;
}

bool hasSameZoomFlag(const TLogicToConvert& entry, const TLogicToConvert& block) {
  return (block.ZoomAfter && entry.ZoomAfter) || (block.ZoomBefore && entry.ZoomBefore);
}

void buildEntries(Segment& seg) {
  const int count = static_cast<int>(seg.Lines.size());
  seg.FirstOperation = count;
  for (int i = 0; i < count; ++i) {
    if (IsRemarkOrEmpty(seg.Shape.Kinds[i])) continue;
    seg.FirstOperation = std::min(seg.FirstOperation, i);
    seg.LastOperation = i;
  }
  seg.Entries.resize(seg.Lines.size());
  for (std::size_t i = 0; i < seg.Lines.size(); ++i) {
    TLogicToConvert& entry = seg.Entries[i];
    entry.Line = seg.Lines[i];
    const xml::Node operation = OperationOf(entry.Line);
    entry.OperationName = operation.Name();
    readModifierAndDirection(entry, operation);
  }
}

void logUnreachable(Segment& seg, int index) {
  const TLogicToConvert& entry = seg.Entries[index];
  LogUnreachableOperationRemoved(seg.Run.Log(), entry.Line.OperationNumber(), entry.OperationName);
}

// --- Zoom operations.

// A Zoom After operation must be preceded in the segment by remarks only; a Zoom Before
// operation (or its whole block) must be followed by remarks only.
bool onlyRemarksBeside(const Segment& seg, std::string_view modifier, int index) {
  if (modifier == kZoomAfter) return seg.FirstOperation >= index;
  const int start = OpensLevel(seg.Shape.Kinds[index]) ? seg.Shape.BlockEnd[index] : index;
  return seg.LastOperation <= start;
}

void removeRange(Segment& seg, int from, int to) {
  for (int i = from; i <= to; ++i) seg.Entries[i].Removed = true;
}

// A line inside a Zoom block runs on Zoom unless it is bound to another flow: a modifier
// F, J or Z, or the backward direction. A block of such a flow can never run on Zoom, and
// neither can what it encloses. Else and END_BLK lines follow their block, so that what is
// copied into the Zoom handler is always whole blocks.
bool runsOnZoom(const Segment& seg, int index) {
  const std::string_view modifier = seg.Entries[index].Modifier;
  const std::string_view direction = seg.Entries[index].Direction;
  return modifier != kForward && !isZoomModifier(modifier) && direction != kBackward;
}

void flagZoomBlock(Segment& seg, int blockIndex, std::string_view modifier) {
  const int blockEnd = seg.Shape.BlockEnd[blockIndex];
  setZoomFlag(seg.Entries[blockIndex], modifier);
  setZoomFlag(seg.Entries[blockEnd], modifier);
  for (int i = blockIndex + 1; i < blockEnd; ++i) {
    const LineKind kind = seg.Shape.Kinds[i];
    if (kind == LineKind::Else || kind == LineKind::EndBlock) {
      const TLogicToConvert& owner = seg.Entries[seg.Shape.Opener[i]];
      if (owner.ZoomAfter || owner.ZoomBefore) setZoomFlag(seg.Entries[i], modifier);
      continue;
    }
    if (runsOnZoom(seg, i)) {
      setZoomFlag(seg.Entries[i], modifier);
      continue;
    }
    if (!OpensLevel(kind)) continue;
    removeRange(seg, i, seg.Shape.BlockEnd[i]);
    logUnreachable(seg, i);
    i = seg.Shape.BlockEnd[i];
  }
}

void markZoomOperations(Segment& seg) {
  for (int k = 0; k < static_cast<int>(seg.Entries.size()); ++k) {
    TLogicToConvert& entry = seg.Entries[k];
    const LineKind kind = seg.Shape.Kinds[k];
    // Else and END_BLK lines belong to their block; a line removed with its block is done.
    if (entry.Removed || kind == LineKind::Else || kind == LineKind::EndBlock) continue;
    const std::string_view modifier = entry.Modifier;
    if (!isZoomModifier(modifier)) continue;
    const bool reachable =
        !(modifier == kZoomBefore && IsBlank(seg.NextName)) && onlyRemarksBeside(seg, modifier, k);
    if (reachable && OpensLevel(kind)) {
      flagZoomBlock(seg, k, modifier);
    } else if (reachable) {
      setZoomFlag(entry, modifier);
    } else {
      removeRange(seg, k, OpensLevel(kind) ? seg.Shape.BlockEnd[k] : k);
      logUnreachable(seg, k);
    }
  }
}

// --- Verify Error scan.

void scanVerifyErrors(Segment& seg) {
  for (int i = 0; i < static_cast<int>(seg.Entries.size()); ++i) {
    TLogicToConvert& entry = seg.Entries[i];
    if (!isActive(entry) || entry.OperationName != kVerify) continue;
    if (OperationOf(entry.Line).Attribute("Mode") != kVerifyErrorMode) continue;
    entry.IsVerifyError = true;
    seg.Verify.LastIndex = i;
  }
  if (seg.Verify.LastIndex < 0) return;
  TLogicToConvert& last = seg.Entries[seg.Verify.LastIndex];
  last.IsLastVerifyError = true;
  std::string v(last.Direction);
  if (v == kCombined) {
    if (!seg.Run.CombineBackward)
      v = kForward;
    else if (!seg.Run.CombineForward)
      v = kBackward;
  }
  seg.Verify.Direction = v;
  seg.Verify.RuleApplies = GetVerifyErrorMode(seg.Run) == "R";
}

// --- Directions.

struct Directions {
  std::string_view Forward;
  std::string_view Backward;
};

Directions plainDirections(std::string_view d, bool combineForward, bool combineBackward) {
  if (d == kForward) return {"F", ""};
  if (d == kBackward) return {"", "B"};
  if (d == kCombined) return {combineForward ? "F" : "", combineBackward ? "B" : ""};
  return {};
}

// The Verify Revert rule: a Verify Error that reverts must find the operations that ran
// before it undone, so the lines around it also travel the other way.
Directions verifyRuleDirections(int index, const VerifyScan& scan, std::string_view d,
                                bool combineForward, bool combineBackward) {
  const std::string_view v = scan.Direction;
  const bool vC = v == kCombined, vF = v == kForward, vB = v == kBackward;
  Directions result;
  if (index == scan.LastIndex) {
    if (vC) return {combineForward ? "F" : "", combineBackward ? "B" : ""};
    if (vF) return {"F", ""};
    if (vB) return {"", "B"};
    return result;
  }
  if (index < scan.LastIndex) {
    const bool backward = d == kBackward || (d == kCombined && combineBackward);
    if (vC || vF) return {d, backward ? "B" : ""};
    if (vB) return {(d == kCombined || d == kForward) ? "F" : "", backward ? "B" : ""};
    return result;
  }
  if (d == kForward) {
    if (vC || vB) return {"F", "F"};
    if (vF) return {"F", ""};
  } else if (d == kBackward) {
    if (vC || vF || vB) return {"", "B"};
  } else if (d == kCombined) {
    if (vC || vB) return {combineForward ? "F" : "", combineBackward ? "C" : ""};
    if (vF) return {combineForward ? "F" : "", combineBackward ? "B" : ""};
  }
  return result;
}

void setDirections(TLogicToConvert& entry, Directions directions) {
  entry.ForwardDirection = std::move(directions.Forward);
  entry.BackwardDirection = std::move(directions.Backward);
}

void assignDirections(Segment& seg) {
  const bool combineForward = seg.Run.CombineForward;
  const bool combineBackward = seg.Run.CombineBackward;
  std::vector<int> openBlocks;
  for (int i = 0; i < static_cast<int>(seg.Entries.size()); ++i) {
    TLogicToConvert& entry = seg.Entries[i];
    if (!isActive(entry)) continue;
    const LineKind kind = seg.Shape.Kinds[i];
    if (IsRemarkOrEmpty(kind)) continue;
    // END_BLK and Else lines travel with their block, so copied blocks stay whole.
    if (kind == LineKind::EndBlock || kind == LineKind::Else) {
      if (openBlocks.empty()) continue;
      const TLogicToConvert& openBlock = seg.Entries[openBlocks.back()];
      entry.ForwardDirection = openBlock.ForwardDirection;
      entry.BackwardDirection = openBlock.BackwardDirection;
      if (kind == LineKind::EndBlock) openBlocks.pop_back();
      continue;
    }
    const std::string_view d = entry.Direction;
    // A combined block goes both ways at first, so that it still encloses the lines inside
    // it whichever way they go; the pruning below takes back a way no line inside it goes.
    if (OpensLevel(kind) && d == kCombined)
      setDirections(entry, {"F", "B"});
    else if (seg.Verify.RuleApplies)
      setDirections(entry, verifyRuleDirections(i, seg.Verify, d, combineForward, combineBackward));
    else
      setDirections(entry, plainDirections(d, combineForward, combineBackward));
    if (OpensLevel(kind)) openBlocks.push_back(i);
  }
}

// --- Pruning of block lines (If and loop).

// Calls `visit` on the direct lines of the block at `blockIndex`: the lines of its own level
// that are not removed, the lines that open nested blocks included, Else lines included only
// on request.
template <typename Visit>
void forEachDirectLine(const Segment& seg, int blockIndex, bool withElseLines, Visit visit) {
  const int blockEnd = seg.Shape.BlockEnd[blockIndex];
  for (int i = blockIndex + 1; i < blockEnd; ++i) {
    const LineKind kind = seg.Shape.Kinds[i];
    const bool removed = seg.Entries[i].Removed;
    if (OpensLevel(kind)) {
      if (!removed) visit(i);
      i = seg.Shape.BlockEnd[i];
      continue;
    }
    if (removed || (kind == LineKind::Else && !withElseLines)) continue;
    visit(i);
  }
}

void clearBlockWithoutDirectLines(Segment& seg, int blockIndex) {
  TLogicToConvert& block = seg.Entries[blockIndex];
  if (block.ForwardDirection.empty() && block.BackwardDirection.empty()) return;
  bool forward = false, backward = false;
  forEachDirectLine(seg, blockIndex, false, [&](int i) {
    const TLogicToConvert& line = seg.Entries[i];
    if (line.ForwardDirection == kCombined || line.BackwardDirection == kCombined)
      forward = backward = true;
    if (line.ForwardDirection == kForward) forward = true;
    if (line.BackwardDirection == kBackward) backward = true;
  });
  TLogicToConvert& blockEnd = seg.Entries[seg.Shape.BlockEnd[blockIndex]];
  if (block.ForwardDirection == kForward && !forward) {
    block.ForwardDirection = {};
    blockEnd.ForwardDirection = {};
  }
  if (block.BackwardDirection == kBackward && !backward) {
    block.BackwardDirection = {};
    blockEnd.BackwardDirection = {};
  }
}

void clearDirectionsTheBlockDoesNotGo(Segment& seg, int blockIndex) {
  const TLogicToConvert& block = seg.Entries[blockIndex];
  const bool ifForward = block.ForwardDirection == kForward;
  const bool ifBackward = block.BackwardDirection == kBackward;
  auto clear = [&](int i) {
    TLogicToConvert& line = seg.Entries[i];
    if (line.ForwardDirection == kForward && !ifForward) line.ForwardDirection = {};
    if (line.BackwardDirection == kBackward && !ifBackward) line.BackwardDirection = {};
  };
  forEachDirectLine(seg, blockIndex, true, [&](int i) {
    if (!OpensLevel(seg.Shape.Kinds[i])) clear(i);
  });
  clear(seg.Shape.BlockEnd[blockIndex]);
}

void pruneBlockLines(Segment& seg) {
  std::vector<int> activeBlocks;
  for (int i = 0; i < static_cast<int>(seg.Entries.size()); ++i)
    if (OpensLevel(seg.Shape.Kinds[i]) && isActive(seg.Entries[i])) activeBlocks.push_back(i);
  for (int i : activeBlocks) clearBlockWithoutDirectLines(seg, i);
  for (int i : activeBlocks) clearDirectionsTheBlockDoesNotGo(seg, i);
}

// --- Attached remarks.

void attachRemarks(Segment& seg) {
  std::vector<int>& indexes = seg.RemarkIndexes;
  // A remark is attached to one line at most, so the list never outgrows this room and the
  // entries' views into it stay valid.
  indexes.reserve(seg.Entries.size());
  std::size_t pendingFrom = 0;  // the remarks waiting for the next operation
  for (int i = 0; i < static_cast<int>(seg.Entries.size()); ++i) {
    TLogicToConvert& entry = seg.Entries[i];
    if (!IsRemarkOrEmpty(seg.Shape.Kinds[i])) {
      entry.AttachedRemarks =
          std::span<const int>(indexes.data() + pendingFrom, indexes.size() - pendingFrom);
      pendingFrom = indexes.size();
      continue;
    }
    if (operationChildVal(entry.Line, kType) != kRemarkTypeOfComment) continue;
    if (IsBlank(operationChildVal(entry.Line, kText)))
      indexes.resize(pendingFrom);
    else
      indexes.push_back(i);
  }
}

// --- Copies into the Control Verification handlers.

void findTargetHandlers(Segment& seg) {
  if (!IsBlank(seg.CurrentName)) {
    seg.ForwardUnit = seg.Handlers.FindOrCreate(seg.Run, "C", "V", seg.CurrentName);
    seg.ForwardLines = GetOrCreateLogicLines(seg.ForwardUnit);
    seg.ForwardCountBefore = seg.ForwardLines.ChildCount();
  }
  if (!IsBlank(seg.NextName)) {
    seg.BackwardUnit = seg.Handlers.FindOrCreate(seg.Run, "C", "V", seg.NextName);
    seg.BackwardLines = GetOrCreateLogicLines(seg.BackwardUnit);
  }
}

void adjustCopiedOperation(const Segment& seg, xml::Node copiedLine, std::string_view direction,
                           bool isVerifyError) {
  xml::Node operation = OperationOf(copiedLine);
  if (xml::Node directionChild = operation.FirstChildByName(kDirection))
    directionChild.SetAttribute(kVal, direction);
  if (isVerifyError) operation.SetAttribute("Mode", GetVerifyErrorMode(seg.Run));
}

// Whether the last copy of the line may take the Record Main line's operation along instead
// of copying it: the Record Main clean-up deletes the line, and the needless-block removal
// before it reads only the blocks of the Record Main.
bool takesOperationAlong(const Segment& seg, const TLogicToConvert& entry) {
  const std::string_view name = entry.OperationName;
  return seg.Run.MovedOperations.Enabled() && !name.empty() && !StaysInRecordMain(name) &&
         name != kBlock && name != kEndBlock;
}

// A copy of `line` at `index` of `lines` (-1: at the end), or the line's operation itself.
xml::Node copyOrTake(Segment& seg, xml::Node lines, int index, xml::Node line, bool take) {
  return take ? seg.Run.MovedOperations.Move(lines, index, line) : lines.InsertCopy(index, line);
}

void copyForward(Segment& seg, const TLogicToConvert& entry, bool takeOperation) {
  for (int remark : entry.AttachedRemarks) seg.ForwardLines.AppendCopy(seg.Entries[remark].Line);
  xml::Node copy = copyOrTake(seg, seg.ForwardLines, -1, entry.Line, takeOperation);
  adjustCopiedOperation(seg, copy, entry.ForwardDirection, entry.IsVerifyError);
}

// The backward copies of a segment in the order they take at the top of the backward
// handler. The order is worked out on a list of the copies, where each goes in next to a
// known neighbour, and the copies are made once it is final: inserting into the handler by
// position would walk the handler for every line.
class BackwardOrder {
 public:
  struct Copy {
    xml::Node Source;
    const TLogicToConvert* Entry;  // the operation to adjust; nothing for an attached remark
    bool TakeOperation = false;    // the copy takes the source's operation along
  };

  // Room for `lines` copies: each line of a segment is copied back at most once.
  explicit BackwardOrder(std::size_t lines) {
    copies_.reserve(lines + 1);
    next_.reserve(lines + 1);
    previous_.reserve(lines + 1);
  }

  // Each line goes to the top of its level, while block, Else and END_BLK lines keep
  // enclosing the lines they enclosed.
  void Add(const TLogicToConvert& entry, LineKind kind, const std::vector<TLogicToConvert>& all,
           bool takeOperation) {
    const bool closesPart = kind == LineKind::Else || kind == LineKind::EndBlock;
    // A closing line and its remarks go after everything the part received; other lines go
    // first in their part, their remarks before them.
    int line;
    if (closesPart && !open_.empty()) {
      line = insertBefore(open_.back().Follower, {entry.Line, &entry, takeOperation});
      for (auto remark = entry.AttachedRemarks.rbegin(); remark != entry.AttachedRemarks.rend();
           ++remark)
        insertBefore(open_.back().Follower, {all[*remark].Line, nullptr});
    } else {
      const int anchor = open_.empty() ? kHead : open_.back().Anchor;
      line = insertAfter(anchor, {entry.Line, &entry, takeOperation});
      for (auto remark = entry.AttachedRemarks.rbegin(); remark != entry.AttachedRemarks.rend();
           ++remark)
        insertAfter(anchor, {all[*remark].Line, nullptr});
    }
    if (OpensLevel(kind)) {
      open_.push_back({line, next_[line]});
    } else if (kind == LineKind::Else && !open_.empty()) {
      open_.back() = {line, next_[line]};
    } else if (kind == LineKind::EndBlock && !open_.empty()) {
      open_.pop_back();
    }
  }

  // The copies from the last to the first.
  template <typename Visit>
  void ForEachFromTheLast(Visit visit) const {
    for (int at = last_; at != kHead; at = previous_[at]) visit(copies_[at]);
  }
  int Count() const { return static_cast<int>(copies_.size()) - 1; }

 private:
  static constexpr int kHead = 0;
  static constexpr int kEnd = -1;

  // A part of an open block: the line that starts it (If, loop or Else) and the line that followed
  // that line when the part started, which stays after everything the part receives.
  struct OpenPart {
    int Anchor;
    int Follower;
  };

  int insertAfter(int at, Copy copy) {
    const int made = static_cast<int>(copies_.size());
    copies_.push_back(copy);
    next_.push_back(next_[at]);
    previous_.push_back(at);
    if (next_[at] == kEnd)
      last_ = made;
    else
      previous_[next_[at]] = made;
    next_[at] = made;
    return made;
  }
  int insertBefore(int follower, Copy copy) {
    return insertAfter(follower == kEnd ? last_ : previous_[follower], copy);
  }

  std::vector<Copy> copies_{Copy{}};  // index 0 is the head of the list
  std::vector<int> next_{kEnd};
  std::vector<int> previous_{kEnd};
  int last_ = kHead;
  std::vector<OpenPart> open_;
};

void copyIntoVerificationHandlers(Segment& seg) {
  BackwardOrder backward(seg.Entries.size());
  for (int i = 0; i < static_cast<int>(seg.Entries.size()); ++i) {
    const TLogicToConvert& entry = seg.Entries[i];
    if (!isActive(entry)) continue;
    const bool forward = !entry.ForwardDirection.empty() && seg.ForwardLines;
    const bool back = !entry.BackwardDirection.empty() && seg.BackwardLines;
    // The backward copy is made last.
    const bool take = takesOperationAlong(seg, entry);
    if (forward) copyForward(seg, entry, take && !back);
    if (back) backward.Add(entry, seg.Shape.Kinds[i], seg.Entries, take);
  }
  // Each put at the top, from the last to the first, they end up in the order of the list.
  backward.ForEachFromTheLast([&](const BackwardOrder::Copy& copy) {
    xml::Node made = copyOrTake(seg, seg.BackwardLines, 0, copy.Source, copy.TakeOperation);
    if (copy.Entry)
      adjustCopiedOperation(seg, made, copy.Entry->BackwardDirection, copy.Entry->IsVerifyError);
  });
  seg.BackwardInserted = backward.Count();
}

// --- Zoom handlers.

void setOrAddChildVal(xml::Node operation, std::string_view child, std::string_view value) {
  xml::Node element = operation.FirstChildByName(child);
  if (!element) element = operation.AppendChild(child);
  element.SetAttribute(kVal, value);
}

void copyZoomOperation(Segment& seg, int index, xml::Node handler, xml::Node handlerLines) {
  TLogicToConvert& entry = seg.Entries[index];
  for (int remark : entry.AttachedRemarks) handlerLines.AppendCopy(seg.Entries[remark].Line);
  xml::Node copy = OperationOf(handlerLines.AppendCopy(entry.Line));
  setOrAddChildVal(copy, kModifier, "B");
  // The handler runs on Zoom whichever way the cursor came.
  setOrAddChildVal(copy, kDirection, "C");
  xml::Node condition = OperationOf(entry.Line).FirstChildByName(kCondition);
  if (condition && !condition.Attribute(kExp).empty()) {
    AddConditionToOperation(seg.Run, seg.ProgramNo, seg.TaskNo, handler, false, condition);
    xml::Node copiedCondition = copy.FirstChildByName(kCondition);
    if (copiedCondition.AttributeCount() > 0 && copiedCondition.AttributeName(0) == kExp)
      copiedCondition.RemoveAttribute(kExp);
    copiedCondition.SetAttribute(kVal, "Y");
  }
  entry.MovedToZoomHandler = true;
}

void copyZoomBlock(Segment& seg, int blockIndex, xml::Node handler, xml::Node handlerLines) {
  const int blockEnd = seg.Shape.BlockEnd[blockIndex];
  // A loop repeats its lines, and an Else part needs its If: such a block is copied whole,
  // condition and all. Otherwise the If's condition becomes the handler's.
  bool whole = seg.Shape.Kinds[blockIndex] == LineKind::Loop;
  for (int i = blockIndex + 1; i < blockEnd && !whole; ++i)
    whole = seg.Shape.Kinds[i] == LineKind::Else;
  const TLogicToConvert& block = seg.Entries[blockIndex];
  xml::Node condition = OperationOf(block.Line).FirstChildByName(kCondition);
  if (!whole && condition)
    AddConditionToOperation(seg.Run, seg.ProgramNo, seg.TaskNo, handler, false, condition);
  const int from = whole ? blockIndex : blockIndex + 1;
  const int to = whole ? blockEnd : blockEnd - 1;
  auto isCopied = [&](int i) {
    return i >= from && i <= to && !seg.Entries[i].Removed &&
           hasSameZoomFlag(seg.Entries[i], block);
  };
  for (int i = from; i <= to; ++i) {
    if (!isCopied(i)) continue;
    // A remark that is itself copied as a line of the block is not copied twice.
    for (int remark : seg.Entries[i].AttachedRemarks)
      if (!isCopied(remark)) handlerLines.AppendCopy(seg.Entries[remark].Line);
    handlerLines.AppendCopy(seg.Entries[i].Line);
  }
  for (int i = blockIndex; i <= blockEnd; ++i) seg.Entries[i].MovedToZoomHandler = true;
}

void moveIntoZoomHandlers(Segment& seg) {
  const ConversionSettings& settings = seg.Run.Settings;
  for (int i = 0; i < static_cast<int>(seg.Entries.size()); ++i) {
    const TLogicToConvert& entry = seg.Entries[i];
    if (entry.Removed || entry.MovedToZoomHandler) continue;
    if (!entry.ZoomAfter && !entry.ZoomBefore) continue;
    const bool zoomAfter = entry.ZoomAfter;
    const std::string& name = zoomAfter ? seg.CurrentName : seg.NextName;
    if (IsBlank(name)) continue;
    xml::Node handler = seg.Handlers.FindOrCreate(seg.Run, "H", "U", name);
    SetZoomEventTrigger(seg.Run, handler);
    xml::Node handlerLines = GetOrCreateLogicLines(handler);
    if (OpensLevel(seg.Shape.Kinds[i]))
      copyZoomBlock(seg, i, handler, handlerLines);
    else
      copyZoomOperation(seg, i, handler, handlerLines);
    if ((zoomAfter && settings.AddNextFieldToZoomAfter) ||
        (!zoomAfter && settings.AddNextFieldToZoomBefore))
      AppendNextFieldRaise(seg.Run, handlerLines);
  }
}

// --- Enclosing blocks for the Verify rule.

xml::Node newEnclosingBlockLine(xml::Node lines, int index, std::string_view direction) {
  xml::Node block = lines.InsertChild(index, kLogicLine).AppendChild(kBlock);
  block.AddAttribute(kType, kBlockIf);
  block.AppendChild(kCondition).AddAttribute(kVal, "Y");
  block.AppendChild(kModifier).AddAttribute(kVal, "B");
  block.AppendChild(kDirection).AddAttribute(kVal, direction);
  return block;
}

// Whether some line of `lines` holds an operation other than a remark; the walk ends at the
// first one, where counting them all would walk the whole handler for every segment.
bool hasOperationLine(xml::Node lines) {
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling())
    if (OperationKind(line) != kRemark) return true;
  return false;
}

// Whether the copies of one way already are a single block: the first copied operation an
// If going that way and the last one an END_BLK.
bool copiesAreOneBlock(const Segment& seg, bool forward) {
  int first = -1, last = -1;
  for (int i = 0; i < static_cast<int>(seg.Entries.size()); ++i) {
    const TLogicToConvert& entry = seg.Entries[i];
    const std::string_view direction = forward ? entry.ForwardDirection : entry.BackwardDirection;
    if (!isActive(entry) || IsRemarkOrEmpty(seg.Shape.Kinds[i]) || direction.empty()) continue;
    if (first < 0) first = i;
    last = i;
  }
  if (first < 0) return false;
  const std::string_view firstDirection =
      forward ? seg.Entries[first].ForwardDirection : seg.Entries[first].BackwardDirection;
  return seg.Shape.Kinds[first] == LineKind::If && firstDirection == (forward ? "F" : "B") &&
         seg.Shape.Kinds[last] == LineKind::EndBlock;
}

bool someActiveLineGoes(const Segment& seg, int from, int to, bool forward, std::string_view a,
                        std::string_view b) {
  for (int i = from; i < to; ++i) {
    const TLogicToConvert& entry = seg.Entries[i];
    if (!isActive(entry)) continue;
    const std::string_view direction = forward ? entry.ForwardDirection : entry.BackwardDirection;
    if (direction == a || direction == b) return true;
  }
  return false;
}

void encloseForVerifyRule(Segment& seg) {
  const int e = seg.Verify.LastIndex;
  if (e < 0) return;
  const TLogicToConvert& last = seg.Entries[e];
  const int count = static_cast<int>(seg.Entries.size());
  const bool wf = isActive(last) && !last.ForwardDirection.empty() &&
                  someActiveLineGoes(seg, 0, e, true, "C", "B");
  if (wf && seg.ForwardLines && hasOperationLine(seg.ForwardLines) &&
      !copiesAreOneBlock(seg, true)) {
    // The forward copies start at c0, below what the backward copies of this segment put at
    // the top when both ways share one handler.
    const bool shared = seg.ForwardUnit == seg.BackwardUnit;
    newEnclosingBlockLine(seg.ForwardLines,
                          seg.ForwardCountBefore + (shared ? seg.BackwardInserted : 0), "F");
    seg.ForwardLines.AppendChild(kLogicLine).AppendChild(kEndBlock);
  }
  const bool wb = isActive(last) && !last.BackwardDirection.empty() &&
                  someActiveLineGoes(seg, e + 1, count, false, "C", "F");
  if (wb && seg.BackwardLines && hasOperationLine(seg.BackwardLines) &&
      !copiesAreOneBlock(seg, false)) {
    newEnclosingBlockLine(seg.BackwardLines, 0, "B");
    // Closes the backward copies only; lines the handler held before stay outside.
    seg.BackwardLines.InsertChild(seg.BackwardInserted + 1, kLogicLine).AppendChild(kEndBlock);
  }
}

}  // namespace

void DistributeControlSegment(ConversionRun& run, int programNo, int taskNo,
                              HandlerFinder& handlers, const std::string& nextName,
                              const std::string& currentName,
                              const std::vector<xml::Node>& segmentLines, BlockShape shape) {
  Segment seg{.Run = run,
              .ProgramNo = programNo,
              .TaskNo = taskNo,
              .Handlers = handlers,
              .NextName = nextName,
              .CurrentName = currentName,
              .Lines = segmentLines,
              .Shape = std::move(shape)};
  // Blocks are copied only whole; a segment whose blocks do not open and close inside it
  // is left alone (the Record Main conversion reports such tasks as too complex).
  if (!seg.Shape.WellFormed) return;
  buildEntries(seg);
  markZoomOperations(seg);
  scanVerifyErrors(seg);
  assignDirections(seg);
  pruneBlockLines(seg);
  attachRemarks(seg);
  findTargetHandlers(seg);
  copyIntoVerificationHandlers(seg);
  moveIntoZoomHandlers(seg);
  encloseForVerifyRule(seg);
  run.ProgramChanged = true;
}

}  // namespace tavelin
