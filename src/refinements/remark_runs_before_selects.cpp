#include "refinements/remark_runs_before_selects.h"

#include "base/text.h"
#include "conversion/task_logic.h"
#include "refinements/record_main_lines.h"

namespace tavelin {

namespace {

// Each run found used to cost a rescan from the first line; the bound on those scans is
// kept as a bound on the runs rewritten.
constexpr int kMaxRuns = 2000;
constexpr std::string_view kOperationRemarkType = "2";
constexpr std::string_view kPlainRemarkType = "0";

// What the walk needs of a line, asked once: its kind and, for a type-2 remark, whether
// its text is blank.
struct LineFacts {
  bool Select = false;
  bool Remark = false;
  bool TextRemark = false;        // a type-2 remark with text
  bool BlankType2Remark = false;  // a type-2 remark without
};

LineFacts factsOf(xml::Node line) {
  const std::string_view kind = OperationKind(line);
  LineFacts facts;
  facts.Select = kind == kSelect;
  facts.Remark = kind == kRemark;
  if (!facts.Remark) return facts;
  xml::Node remark = OperationOf(line);
  if (ChildVal(remark, kType) != kOperationRemarkType) return facts;
  const bool blank = IsBlank(ChildVal(remark, kText));
  facts.TextRemark = !blank;
  facts.BlankType2Remark = blank;
  return facts;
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
  // The lines are collected in the walk that reads them: a large Record Main is far larger
  // than the caches, and a second walk would fetch every line again.
  std::vector<xml::Node> lines;
  constexpr std::size_t kNoRun = static_cast<std::size_t>(-1);
  std::size_t runStart = kNoRun;
  int runsRewritten = 0;
  bool changed = false;
  auto finishRun = [&](std::size_t end) {
    changed = rewriteRun(lines, runStart, end) || changed;
    runStart = kNoRun;
    ++runsRewritten;
  };

  xml::Node logicLines = GetRecordMainLogicLines(item.TaskLogic);
  for (xml::Node node = logicLines.FirstChild(); node && runsRewritten < kMaxRuns;
       node = node.NextSibling()) {
    if (node.Name() != kLogicLine) continue;
    const std::size_t i = lines.size();
    lines.push_back(node);
    const LineFacts line = factsOf(node);
    if (runStart == kNoRun) {
      if (i > 0 && line.TextRemark) runStart = i;
    } else if (line.Select || line.BlankType2Remark) {
      finishRun(i);
    } else if (!line.Remark) {
      runStart = kNoRun;
    }
  }
  if (runStart != kNoRun && runsRewritten < kMaxRuns) finishRun(lines.size());
  if (changed) run.ProgramChanged = true;
}

}  // namespace tavelin
