#include "refinements/needless_blocks.h"

#include <vector>

#include "conversion/task_logic.h"
#include "log/log_entries.h"

namespace tavelin {

namespace {

constexpr int kMaxSweeps = 100;

bool isDataLine(xml::Node line) {
  std::string_view kind = OperationKind(line);
  return kind == kSelect || kind == "LNK" || kind == "END_LINK" || kind == kRemark;
}

// For every BLOCK line, the position of the END_BLK that closes it (as FindMatchingEndBlock
// finds it), or -1; for other lines -1. One walk with a stack of the blocks waiting for
// their end: an If opens a level, any other BLOCK waits on the innermost open level.
std::vector<int> findBlockEnds(const std::vector<xml::Node>& lines) {
  std::vector<int> ends(lines.size(), -1);
  std::vector<std::vector<int>> waiting(1);  // level 0: blocks outside every open If
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    xml::Node line = lines[i];
    std::string_view kind = OperationKind(line);
    if (kind == kBlock) {
      if (OperationOf(line).Attribute(kType) == kBlockIf) waiting.emplace_back();
      waiting.back().push_back(i);
    } else if (kind == kEndBlock) {
      for (int block : waiting.back()) ends[block] = i;
      if (waiting.size() > 1)
        waiting.pop_back();
      else
        waiting.back().clear();
    }
  }
  return ends;
}

std::vector<xml::Node> linesOf(xml::Node logicLines) {
  std::vector<xml::Node> lines;
  for (xml::Node line = logicLines.FirstChild(); line; line = line.NextSibling())
    lines.push_back(line);
  return lines;
}

// An Else line is never taken away on its own: its lines would join the If part.
bool isElseLine(xml::Node line) {
  return OperationOf(line).Attribute(kType) == kBlockElse;
}

// Marks the needless blocks of one unit; true when it marked any. A block is needless when
// every line strictly inside it is a data line (so an Else part or a nested If keeps it).
bool markNeedlessBlocks(std::vector<xml::Node>& lines) {
  const std::vector<int> ends = findBlockEnds(lines);
  // otherLinesBefore[i]: lines before i that are not data lines.
  std::vector<int> otherLinesBefore(lines.size() + 1, 0);
  for (std::size_t i = 0; i < lines.size(); ++i)
    otherLinesBefore[i + 1] = otherLinesBefore[i] + (isDataLine(lines[i]) ? 0 : 1);

  bool marked = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (ends[i] < 0 || isElseLine(lines[i])) continue;
    const int end = ends[i];
    if (otherLinesBefore[end] - otherLinesBefore[i + 1] != 0) continue;
    lines[i].SetMark(kDeleteMark);
    if (OperationOf(lines[i]).Attribute(kType) == kBlockIf) lines[end].SetMark(kDeleteMark);
    marked = true;
  }
  return marked;
}

// Deletes the marked lines from the last to the first; true when it deleted any.
bool deleteMarkedLines(ConversionRun& run, std::vector<xml::Node>& lines) {
  bool deleted = false;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    xml::Node line = *it;
    if (line.Mark() != kDeleteMark) continue;
    if (OperationKind(line) == kBlock && line.OperationNumber() > 0)
      LogOperationRemoved(run, line.OperationNumber(), kBlock);
    line.Delete();
    deleted = true;
  }
  return deleted;
}

}  // namespace

void RemoveNeedlessBlocks(ConversionRun& run, TaskWorkItem& item) {
  bool anyDeleted = false;
  bool markedInSweep = true;
  // A block nested in a needless-looking one goes first; its parent follows a sweep later.
  for (int sweep = 0; sweep < kMaxSweeps && markedInSweep; ++sweep) {
    markedInSweep = false;
    for (xml::Node unit = item.TaskLogic.FirstChild(); unit; unit = unit.NextSibling()) {
      if (unit.Name() != kLogicUnit) continue;
      xml::Node logicLines = unit.FirstChildByName(kLogicLines);
      if (!logicLines) continue;
      std::vector<xml::Node> lines = linesOf(logicLines);
      if (markNeedlessBlocks(lines)) markedInSweep = true;
      if (deleteMarkedLines(run, lines)) anyDeleted = true;
    }
  }
  if (anyDeleted) run.ProgramChanged = true;
}

}  // namespace tavelin
