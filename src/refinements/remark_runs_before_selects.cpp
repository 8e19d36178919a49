#include "refinements/remark_runs_before_selects.h"

#include "conversion/task_logic.h"
#include "refinements/record_main_lines.h"
#include "xml/text.h"

namespace tavelin {

namespace {

// Each run found used to cost a rescan from the first line; the bound on those scans is
// kept as a bound on the runs rewritten.
constexpr int kMaxRuns = 2000;
constexpr std::string_view kOperationRemarkType = "2";
constexpr std::string_view kPlainRemarkType = "0";
constexpr std::string_view kText = "Text";

bool isType2Remark(xml::Node line) {
  return IsKind(line, kRemark) && ChildVal(OperationOf(line), kType) == kOperationRemarkType;
}

bool isTextRemark(xml::Node line) {
  return isType2Remark(line) && !IsBlank(ChildVal(OperationOf(line), kText));
}

bool isBlankType2Remark(xml::Node line) {
  return isType2Remark(line) && IsBlank(ChildVal(OperationOf(line), kText));
}

// Sets the remarks of lines [first, end) to type 0; true when one changed.
bool rewriteRun(const std::vector<xml::Node>& lines, std::size_t first, std::size_t end) {
  bool changed = false;
  for (std::size_t i = first; i < end; ++i) {
    if (!IsKind(lines[i], kRemark)) continue;
    xml::Node type = OperationOf(lines[i]).FirstChildByName(kType);
    if (!type || type.Attribute(kVal) == kPlainRemarkType) continue;
    type.SetAttribute(kVal, kPlainRemarkType);
    changed = true;
  }
  return changed;
}

}  // namespace

// A run opens at a text remark (not on the first line), takes the remarks that follow,
// and counts only when a Select, a blank type-2 remark or the end of the lines comes
// before any other operation.
void RewriteRemarkRunTypes(ConversionRun& run, TaskWorkItem& item) {
  if (!item.TaskLogic) return;
  std::vector<xml::Node> lines = CollectLines(GetRecordMainLogicLines(item.TaskLogic));
  constexpr std::size_t kNoRun = static_cast<std::size_t>(-1);
  std::size_t runStart = kNoRun;
  int runsRewritten = 0;
  bool changed = false;
  auto finishRun = [&](std::size_t end) {
    changed = rewriteRun(lines, runStart, end) || changed;
    runStart = kNoRun;
    ++runsRewritten;
  };

  for (std::size_t i = 0; i < lines.size() && runsRewritten < kMaxRuns; ++i) {
    xml::Node line = lines[i];
    if (runStart == kNoRun) {
      if (i > 0 && isTextRemark(line)) runStart = i;
    } else if (IsKind(line, kSelect) || isBlankType2Remark(line)) {
      finishRun(i);
    } else if (!IsKind(line, kRemark)) {
      runStart = kNoRun;
    }
  }
  if (runStart != kNoRun && runsRewritten < kMaxRuns) finishRun(lines.size());
  if (changed) run.ProgramChanged = true;
}

}  // namespace tavelin
