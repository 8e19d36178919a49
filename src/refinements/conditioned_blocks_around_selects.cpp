#include "refinements/conditioned_blocks_around_selects.h"

#include <cstdint>
#include <memory>
#include <string>

#include "base/text.h"
#include "conversion/conditions.h"
#include "conversion/handlers.h"
#include "conversion/task_logic.h"
#include "refinements/else_blocks_to_if_blocks.h"
#include "refinements/record_main_lines.h"

namespace tavelin {

namespace {

constexpr int kMaxSweeps = 200;
constexpr std::string_view kZoomAfter = "J";
constexpr std::string_view kZoomBefore = "Z";
constexpr std::string_view kControlLevel = "C";
constexpr std::string_view kVerificationType = "V";

struct TaskContext {
  ConversionRun& run;
  int programNo;
  int taskNo;
  xml::Node taskLogic;
  xml::Node logicLines;
};

bool isDataLine(xml::Node line) {
  const LineKind kind = KindOfLine(line);
  return kind == LineKind::Select || kind == LineKind::Remark || kind == LineKind::Link ||
         kind == LineKind::EndLink;
}

bool isOperationLine(xml::Node line) {
  return !isDataLine(line);
}

std::string_view modifierOf(xml::Node line) {
  return ChildVal(OperationOf(line), kModifier);
}

// What one walk learns about every block (`end` stays -1 for one never closed). Only If
// blocks are cut at control selects; a task with a loop around one is left whole by the
// convertibility check, and loops are walked here so that their END_BLK close them.
struct IfBlock {
  int begin = 0;
  int end = -1;
  bool isLoop = false;
  bool enclosesSelect = false;         // a control select lies inside, at any depth
  bool innerBlockEnclosesOne = false;  // ...inside a nested block
  std::vector<int> elseLines;          // Else lines at the block's own depth
};

// Collects the lines into `lines` in the same walk: a large Record Main is far larger than the
// caches, and a second walk would fetch every line again.
std::vector<IfBlock> analyseBlocks(xml::Node logicLines, std::vector<xml::Node>& lines) {
  std::vector<IfBlock> blocks;
  std::vector<std::size_t> open;
  for (xml::Node line = logicLines.FirstChild(); line; line = line.NextSibling()) {
    if (line.Name() != kLogicLine) continue;
    const int i = static_cast<int>(lines.size());
    lines.push_back(line);
    // The kind is asked once: a task with many such blocks is walked once per block.
    const LineKind kind = KindOfLine(line);
    if (OpensLevel(kind)) {
      open.push_back(blocks.size());
      blocks.push_back(IfBlock{i, -1, kind == LineKind::Loop, false, false, {}});
    } else if (open.empty()) {
      continue;
    } else if (kind == LineKind::Else) {
      blocks[open.back()].elseLines.push_back(i);
    } else if (kind == LineKind::Select && line.Mark() == kControlSelectMark) {
      blocks[open.back()].enclosesSelect = true;
    } else if (kind == LineKind::EndBlock) {
      IfBlock& closed = blocks[open.back()];
      closed.end = i;
      open.pop_back();
      if (closed.enclosesSelect && !open.empty()) {
        blocks[open.back()].enclosesSelect = true;
        blocks[open.back()].innerBlockEnclosesOne = true;
      }
    }
  }
  return blocks;
}

// Inner blocks come first: a block is handled once no block inside it encloses a select.
const IfBlock* firstBlockToHandle(const std::vector<IfBlock>& blocks) {
  for (const IfBlock& block : blocks)
    if (block.end >= 0 && !block.isLoop && block.enclosesSelect && !block.innerBlockEnclosesOne)
      return &block;
  return nullptr;
}

// A Zoom block is unreachable when an operation stands next to it (before a Zoom After
// block, after a Zoom Before block) with no control select in between.
bool zoomBlockHasOperationBeside(const std::vector<xml::Node>& lines, const IfBlock& block,
                                 std::string_view modifier) {
  const int step = modifier == kZoomAfter ? -1 : 1;
  for (int i = (step < 0 ? block.begin : block.end) + step;
       i >= 0 && i < static_cast<int>(lines.size()); i += step) {
    if (IsMarkedControlSelect(lines[i])) return false;
    if (isOperationLine(lines[i])) return true;
  }
  return false;
}

// The first attribute of the block's Condition: an expression number, "N", or a constant.
std::string_view conditionValue(xml::Node blockLine) {
  return OperationOf(blockLine).FirstChildByName(kCondition).Value();
}

// --- Splitting a block.

class BlockSplitter {
 public:
  BlockSplitter(TaskContext& task, const std::vector<xml::Node>& lines,
                const std::vector<int>& blockEnds, const IfBlock& block)
      : task_(task),
        lines_(lines),
        blockEnds_(blockEnds),
        block_(block),
        insertBefore_(lines.size() + 1) {
    blockOperation_ = OperationOf(lines[block.begin]);
    findSelectsAndDepth();
  }

  void Split() {
    wrapHead();
    wrapTail();
    for (std::size_t k = 0; k + 1 < selects_.size(); ++k) wrapBetween(selects_[k], selects_[k + 1]);
    handConditionOn();
    replaceBlockByParts();
  }

 private:
  void findSelectsAndDepth() {
    topLevel_.assign(lines_.size(), false);
    int depth = 0;
    for (int i = block_.begin + 1; i < block_.end; ++i) {
      const LineKind kind = KindOfLine(lines_[i]);
      if (kind == LineKind::EndBlock && depth > 0) --depth;
      topLevel_[i] = depth == 0;
      if (OpensLevel(kind)) ++depth;
      if (IsMarkedControlSelect(lines_[i])) selects_.push_back(i);
    }
  }

  // Only lines at the block's own depth decide where part blocks begin and end, so that
  // a nested block is never cut.
  bool isTopLevelOperation(int i, std::string_view modifier) const {
    return topLevel_[i] && isOperationLine(lines_[i]) && modifierOf(lines_[i]) == modifier;
  }

  // A Zoom After operation stays before the part block; for a block, all of it.
  int afterZoomAfter(int line) const {
    if (blockEnds_[line] > line) return blockEnds_[line] + 1;
    return line + 1;
  }

  bool anyOperationIn(int from, int to) const {
    for (int i = from; i < to; ++i)
      if (isOperationLine(lines_[i])) return true;
    return false;
  }

  void addPart(int blockAt, int endAt) {
    insertBefore_[blockAt].push_back(newBlockLine());
    insertBefore_[endAt].push_back(AppendNewLine(task_.logicLines, kEndBlock));
  }

  // Each part is the split block again, as an If: every child it has, in its order, so that
  // the Record Main conversion reads the same block in every part.
  xml::Node newBlockLine() {
    xml::Node line = AppendNewLine(task_.logicLines, kBlock);
    xml::Node block = OperationOf(line);
    block.AddAttribute(kType, kBlockIf);
    block.AppendCopiesOfContents(blockOperation_);
    return line;
  }

  // The operations before the first control, up to the last Zoom Before one.
  void wrapHead() {
    const int first = selects_.front();
    if (!anyOperationIn(block_.begin + 1, first)) return;
    int end = first;
    for (int i = first - 1; i > block_.begin; --i)
      if (isTopLevelOperation(i, kZoomBefore)) {
        end = i;
        break;
      }
    addPart(block_.begin + 1, end);
  }

  // The operations after the last control, from after the last Zoom After one.
  void wrapTail() {
    const int last = selects_.back();
    if (!anyOperationIn(last + 1, block_.end)) return;
    int begin = last + 1;
    for (int i = block_.end - 1; i > last; --i)
      if (isTopLevelOperation(i, kZoomAfter)) {
        begin = afterZoomAfter(i);
        break;
      }
    addPart(begin, block_.end);
  }

  // Between two controls: after the first Zoom After operation, up to the first Zoom
  // Before operation that follows it. Made even when nothing lies between them.
  void wrapBetween(int current, int next) {
    int begin = current + 1;
    for (int i = current + 1; i < next; ++i)
      if (isTopLevelOperation(i, kZoomAfter)) {
        begin = afterZoomAfter(i);
        break;
      }
    int end = next;
    for (int i = begin; i < next; ++i)
      if (isTopLevelOperation(i, kZoomBefore)) {
        end = i;
        break;
      }
    addPart(begin, end);
  }

  std::string controlNameOf(int selectLine) const {
    xml::Node select = OperationOf(lines_[selectLine]);
    return GetSelectControlName(task_.run, task_.programNo, task_.taskNo,
                                ParseInt32(select.Attribute(kFieldId)), select.Attribute("Name"));
  }

  xml::Node controlOf(int selectLine) const {
    xml::Node select = OperationOf(lines_[selectLine]);
    return GetSelectControl(task_.run, task_.programNo, task_.taskNo,
                            ParseInt32(select.Attribute(kFieldId)), select.Attribute("Name"));
  }

  // A handler is bound to a control by its name; a control without one cannot carry it.
  xml::Node verificationHandlerOf(int selectLine) {
    std::string name = controlNameOf(selectLine);
    if (IsBlank(name)) return {};
    return FindOrCreateHandler(task_.run, task_.taskLogic, kControlLevel, kVerificationType, true,
                               name);
  }

  // The block's condition as the condition helpers read it. A negative value names an
  // expression, as on logic units; it is spelled out with `Exp` for them.
  xml::Node conditionForHelpers() {
    xml::Node condition = blockOperation_.FirstChildByName(kCondition);
    int64_t value = ParseInteger(condition.Value(), 0);
    if (!condition || value >= 0 || value < -INT32_MAX) return condition;
    scratch_ = xml::Document::Parse("<Condition/>");
    scratch_->Root().AddAttribute(kExp, std::to_string(-value));
    return scratch_->Root();
  }

  // The controls inside the block may be entered only when its condition holds; leaving
  // every control but the last goes on only when it holds too.
  void handConditionOn() {
    xml::Node condition = conditionForHelpers();
    if (selects_.size() == 1) {
      verificationHandlerOf(selects_.front());
    } else {
      for (std::size_t k = 0; k + 1 < selects_.size(); ++k) {
        xml::Node handler = verificationHandlerOf(selects_[k]);
        if (handler && condition)
          AddConditionToOperation(task_.run, task_.programNo, task_.taskNo, handler, false,
                                  condition);
      }
    }
    if (!condition) return;
    for (int select : selects_)
      if (xml::Node control = controlOf(select))
        AddConditionToControls(task_.run, task_.programNo, task_.taskNo, control, false, condition);
  }

  void replaceBlockByParts() {
    std::vector<xml::Node> order;
    order.reserve(lines_.size() + 2 * selects_.size() + 2);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      for (xml::Node added : insertBefore_[i]) order.push_back(added);
      if (static_cast<int>(i) != block_.begin && static_cast<int>(i) != block_.end)
        order.push_back(lines_[i]);
    }
    xml::Node(lines_[block_.end]).Delete();
    xml::Node(lines_[block_.begin]).Delete();
    ArrangeLines(task_.logicLines, order);
  }

  TaskContext& task_;
  const std::vector<xml::Node>& lines_;
  const std::vector<int>& blockEnds_;
  const IfBlock& block_;
  xml::Node blockOperation_;
  std::vector<int> selects_;
  std::vector<bool> topLevel_;
  std::vector<std::vector<xml::Node>> insertBefore_;
  std::unique_ptr<xml::Document> scratch_;
};

// --- The sweeps.

enum class SweepResult { NothingToHandle, Handled, LastSweep };

// Deletes a block's own BLOCK and END_BLK lines, the last first, leaving its body in
// place. They are the only lines a sweep deletes, so no scan for marks is needed.
void removeBlockLines(TaskContext& task, const std::vector<xml::Node>& lines,
                      const IfBlock& block) {
  for (int index : {block.end, block.begin}) {
    xml::Node line = lines[index];
    LogUnreachableOperationRemoved(task.run.Log(), line.OperationNumber(), OperationKind(line));
    line.Delete();
  }
  task.run.ProgramChanged = true;
}

SweepResult handleBlock(TaskContext& task, const std::vector<xml::Node>& lines,
                        const std::vector<IfBlock>& blocks, const IfBlock& block) {
  // Else segments cannot be cut at a select; they become If blocks of their own first.
  if (!block.elseLines.empty()) {
    SplitElseSegments(task.run, task.programNo, task.taskNo, task.taskLogic.Parent(),
                      task.logicLines, lines, {TBlock{block.begin, block.elseLines}});
    task.run.ProgramChanged = true;
    return SweepResult::Handled;
  }

  std::string_view modifier = modifierOf(lines[block.begin]);
  if (modifier == kZoomAfter || modifier == kZoomBefore) {
    if (zoomBlockHasOperationBeside(lines, block, modifier)) removeBlockLines(task, lines, block);
    return SweepResult::LastSweep;
  }

  std::string_view value = conditionValue(lines[block.begin]);
  if (ParseInteger(value, 0) != 0 || value == "N") {
    std::vector<int> blockEnds(lines.size(), -1);
    for (const IfBlock& each : blocks) blockEnds[each.begin] = each.end;
    BlockSplitter(task, lines, blockEnds, block).Split();
    task.run.ProgramChanged = true;
    return SweepResult::Handled;
  }

  // An always-true block guards nothing: only its own lines go.
  removeBlockLines(task, lines, block);
  return SweepResult::Handled;
}

SweepResult sweep(TaskContext& task) {
  std::vector<xml::Node> lines;
  std::vector<IfBlock> blocks = analyseBlocks(task.logicLines, lines);
  const IfBlock* block = firstBlockToHandle(blocks);
  if (!block) return SweepResult::NothingToHandle;
  return handleBlock(task, lines, blocks, *block);
}

}  // namespace

void PrepareConditionedBlocks(ConversionRun& run, TaskWorkItem& item) {
  if (!item.TaskLogic) return;
  xml::Node logicLines = GetRecordMainLogicLines(item.TaskLogic);
  if (!logicLines) return;
  TaskContext task{run, item.ProgramNo, item.TaskNo, item.TaskLogic, logicLines};
  for (int sweepNo = 0; sweepNo < kMaxSweeps; ++sweepNo)
    if (sweep(task) != SweepResult::Handled) break;
}

}  // namespace tavelin
