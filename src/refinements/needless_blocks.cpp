#include "refinements/needless_blocks.h"

#include <vector>

#include "conversion/task_logic.h"
#include "log/log_entries.h"

namespace tavelin {

namespace {

constexpr int kMaxSweeps = 100;

// The lines a block may hold and still guard nothing.
bool isDataLine(LineKind kind) {
  return kind == LineKind::Select || kind == LineKind::Link || kind == LineKind::EndLink ||
         kind == LineKind::Remark;
}

// The lines of one unit, kept from sweep to sweep with the deleted ones taken out. Their
// kinds are asked once: the sweeps walk the same lines many times and nothing here changes a
// line's operation.
struct UnitLines {
  std::vector<xml::Node> Nodes;
  std::vector<LineKind> Kinds;
  // A unit where a sweep changed nothing is settled: later sweeps would find it so again.
  bool Settled = false;

  explicit UnitLines(xml::Node logicLines) {
    for (xml::Node line = logicLines.FirstChild(); line; line = line.NextSibling()) {
      Nodes.push_back(line);
      Kinds.push_back(KindOfLine(line));
    }
  }
  int size() const { return static_cast<int>(Nodes.size()); }
};

// For every BLOCK line, the position of the END_BLK that closes it (as FindMatchingEndBlock
// finds it), or -1; for other lines -1. One walk with a stack of the blocks waiting for
// their end: an If or a loop opens a level, an Else waits on the innermost open level.
std::vector<int> findBlockEnds(const UnitLines& lines) {
  std::vector<int> ends(lines.Nodes.size(), -1);
  std::vector<std::vector<int>> waiting(1);  // level 0: blocks outside every open level
  for (int i = 0; i < lines.size(); ++i) {
    const LineKind kind = lines.Kinds[i];
    if (IsBlockLine(kind)) {
      if (OpensLevel(kind)) waiting.emplace_back();
      waiting.back().push_back(i);
    } else if (kind == LineKind::EndBlock) {
      for (int block : waiting.back()) ends[block] = i;
      if (waiting.size() > 1)
        waiting.pop_back();
      else
        waiting.back().clear();
    }
  }
  return ends;
}

// Marks the needless blocks of one unit in `marked`; true when it marked any. A block is
// needless when every line strictly inside it is a data line (so an Else part or a nested
// block keeps it): an If or a loop around data lines alone does nothing, and goes with its
// END_BLK. An Else line is never taken away on its own: its lines would join the If part.
bool markNeedlessBlocks(const UnitLines& lines, std::vector<char>& marked) {
  const std::vector<int> ends = findBlockEnds(lines);
  // otherLinesBefore[i]: lines before i that are not data lines.
  std::vector<int> otherLinesBefore(lines.Nodes.size() + 1, 0);
  for (int i = 0; i < lines.size(); ++i)
    otherLinesBefore[i + 1] = otherLinesBefore[i] + (isDataLine(lines.Kinds[i]) ? 0 : 1);

  marked.assign(lines.Nodes.size(), 0);
  bool any = false;
  for (int i = 0; i < lines.size(); ++i) {
    if (ends[i] < 0 || lines.Kinds[i] == LineKind::Else) continue;
    const int end = ends[i];
    if (otherLinesBefore[end] - otherLinesBefore[i + 1] != 0) continue;
    marked[i] = 1;
    if (OpensLevel(lines.Kinds[i])) marked[end] = 1;
    any = true;
  }
  return any;
}

// Deletes the marked lines, and on the first sweep the lines an earlier pass left with the
// delete mark, from the last to the first; true when it deleted any. A line the earlier pass
// marked was logged as removed there, and a move into a line that goes is no move.
bool deleteMarkedLines(ConversionRun& run, UnitLines& lines, const std::vector<char>& marked,
                       bool firstSweep) {
  bool deleted = false;
  for (int i = lines.size() - 1; i >= 0; --i) {
    xml::Node line = lines.Nodes[i];
    if (!marked[i] && !(firstSweep && line.Mark() == kDeleteMark)) continue;
    if (marked[i] && IsBlockLine(lines.Kinds[i]) && line.OperationNumber() > 0)
      LogOperationRemoved(run.Log(), line.OperationNumber(), kBlock);
    run.MovedLines.Withdraw(run.ConversionLog, line);
    line.Delete();
    lines.Nodes[i] = xml::Node();
    deleted = true;
  }
  if (!deleted) return false;
  int kept = 0;
  for (int i = 0; i < lines.size(); ++i) {
    if (!lines.Nodes[i]) continue;
    lines.Nodes[kept] = lines.Nodes[i];
    lines.Kinds[kept] = lines.Kinds[i];
    ++kept;
  }
  lines.Nodes.resize(kept);
  lines.Kinds.resize(kept);
  return true;
}

std::vector<UnitLines> linesOfUnits(xml::Node taskLogic) {
  std::vector<UnitLines> units;
  for (xml::Node unit = taskLogic.FirstChild(); unit; unit = unit.NextSibling()) {
    if (unit.Name() != kLogicUnit) continue;
    if (xml::Node logicLines = unit.FirstChildByName(kLogicLines)) units.emplace_back(logicLines);
  }
  return units;
}

}  // namespace

void RemoveNeedlessBlocks(ConversionRun& run, TaskWorkItem& item) {
  std::vector<UnitLines> units = linesOfUnits(item.TaskLogic);
  std::vector<char> marked;
  bool anyDeleted = false;
  bool markedInSweep = true;
  // A block nested in a needless-looking one goes first; its parent follows a sweep later.
  for (int sweep = 0; sweep < kMaxSweeps && markedInSweep; ++sweep) {
    markedInSweep = false;
    for (UnitLines& lines : units) {
      if (lines.Settled) continue;
      const bool markedHere = markNeedlessBlocks(lines, marked);
      const bool deletedHere = deleteMarkedLines(run, lines, marked, sweep == 0);
      markedInSweep = markedInSweep || markedHere;
      anyDeleted = anyDeleted || deletedHere;
      lines.Settled = !markedHere && !deletedHere;
    }
  }
  if (anyDeleted) run.ProgramChanged = true;
}

}  // namespace tavelin
