#include "refinements/end_block_numbering.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "conversion/file_version.h"
#include "conversion/task_logic.h"

namespace tavelin {

namespace {

constexpr std::string_view kEndBlockAttribute = "EndBlock";
constexpr std::string_view kEndBlockSegmentAttribute = "EndBlockSegment";

// Deeper blocks keep the numbers they have.
constexpr int kNumberedDepths = 10;

// A few blocks, all stored under one scheme, tell more about a file than its version does.
constexpr int kConvincingBlockCount = 3;

// One BLOCK or END_BLK line met in the walk over the task's lines.
struct TBlockLine2 {
  int Depth = 0;
  int LineNumber = 0;                  // task line number, 1-based across all units
  LineKind Kind = LineKind::EndBlock;  // If, Else, Loop or EndBlock
  xml::Node Operation;
  int SegmentEnd = 0;
  int BlockEnd = 0;
};

// Every BLOCK and END_BLK of the task, in task line number order, with its depth. An If and
// a loop each open a level that their END_BLK closes; an Else stands at its If's depth.
std::vector<TBlockLine2> collectBlockLines(xml::Node taskLogic) {
  std::vector<TBlockLine2> blockLines;
  int depth = -1;
  int lineNumber = 0;
  for (xml::Node unit = taskLogic.FirstChild(); unit; unit = unit.NextSibling()) {
    if (unit.Name() != kLogicUnit) continue;
    xml::Node lines = unit.FirstChildByName(kLogicLines);
    for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling()) {
      ++lineNumber;
      xml::Node operation = OperationOf(line);
      const LineKind kind = KindOfOperation(operation, operation.Name());
      if (OpensLevel(kind)) ++depth;
      if (IsBlockLine(kind) || kind == LineKind::EndBlock)
        blockLines.push_back({depth, lineNumber, kind, operation});
      if (kind == LineKind::EndBlock) --depth;
    }
  }
  return blockLines;
}

// The lines that get numbers: each block's opening line and its Else lines.
bool isNumbered(LineKind kind) {
  return IsBlockLine(kind);
}

bool isNumberedDepth(int depth) {
  return depth >= 0 && depth < kNumberedDepths;
}

// Each If, loop or Else line takes, among the later lines of its depth, the first Else as its
// segment end and the first end of block as its block end; the search stops at that end. A
// loop has no Else: both are its END_BLK.
// One walk serves all lines: per depth, the lines still searching wait in two lists.
void findEnds(std::vector<TBlockLine2>& blockLines) {
  struct Waiting {
    std::vector<TBlockLine2*> forSegmentEnd;
    std::vector<TBlockLine2*> forBlockEnd;
  };
  std::array<Waiting, kNumberedDepths> waiting;
  for (TBlockLine2& blockLine : blockLines) {
    if (!isNumberedDepth(blockLine.Depth)) continue;
    Waiting& atDepth = waiting[blockLine.Depth];
    if (blockLine.Kind == LineKind::Else || blockLine.Kind == LineKind::EndBlock) {
      for (TBlockLine2* searching : atDepth.forSegmentEnd)
        searching->SegmentEnd = blockLine.LineNumber;
      atDepth.forSegmentEnd.clear();
    }
    if (blockLine.Kind == LineKind::EndBlock) {
      for (TBlockLine2* searching : atDepth.forBlockEnd) searching->BlockEnd = blockLine.LineNumber;
      atDepth.forBlockEnd.clear();
    } else if (isNumbered(blockLine.Kind)) {
      atDepth.forSegmentEnd.push_back(&blockLine);
      atDepth.forBlockEnd.push_back(&blockLine);
    }
  }
}

// The block lines of the task with their ends found; only those that get numbers.
std::vector<TBlockLine2> numberedBlockLines(xml::Node taskLogic) {
  std::vector<TBlockLine2> blockLines = collectBlockLines(taskLogic);
  findEnds(blockLines);
  std::erase_if(blockLines, [](const TBlockLine2& blockLine) {
    return !isNumberedDepth(blockLine.Depth) || !isNumbered(blockLine.Kind);
  });
  return blockLines;
}

// How many of the file's blocks store their end as the closing line's task line number, and
// how many as that number + 1.
struct StoredEndCounts {
  int TaskLineNumbers = 0;
  int FlowIsns = 0;
};

void countStoredEnds(xml::Node taskLogic, StoredEndCounts& counts) {
  for (const TBlockLine2& blockLine : numberedBlockLines(taskLogic)) {
    if (blockLine.BlockEnd == 0) continue;  // no closing line: nothing to compare with
    const int stored = ParseInt32(blockLine.Operation.Attribute(kEndBlockAttribute));
    if (stored == blockLine.BlockEnd)
      ++counts.TaskLineNumbers;
    else if (stored == blockLine.BlockEnd + 1)
      ++counts.FlowIsns;
  }
}

}  // namespace

void NumberEndBlocks(ConversionRun& run, TaskWorkItem& item) {
  if (!item.TaskLogic) return;
  for (TBlockLine2& blockLine : numberedBlockLines(item.TaskLogic)) {
    const int blockEnd = StoredBlockEnd(run.BlockEnds, blockLine.BlockEnd);
    const int segmentEnd = StoredBlockEnd(run.BlockEnds, blockLine.SegmentEnd);
    blockLine.Operation.SetAttribute(kEndBlockAttribute, std::to_string(blockEnd));
    blockLine.Operation.SetAttribute(kEndBlockSegmentAttribute, std::to_string(segmentEnd));
  }
}

void FollowTheStoredBlockEnds(ConversionRun& run) {
  StoredEndCounts counts;
  for (const TaskWorkItem& item : run.TaskWorkList)
    if (item.TaskLogic) countStoredEnds(item.TaskLogic, counts);
  if (counts.TaskLineNumbers >= kConvincingBlockCount && counts.FlowIsns == 0)
    run.BlockEnds = BlockEndScheme::TaskLineNumber;
  else if (counts.FlowIsns >= kConvincingBlockCount && counts.TaskLineNumbers == 0)
    run.BlockEnds = BlockEndScheme::FlowIsn;
}

}  // namespace tavelin
