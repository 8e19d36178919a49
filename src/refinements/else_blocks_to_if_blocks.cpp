#include "refinements/else_blocks_to_if_blocks.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/text.h"
#include "conversion/task_logic.h"
#include "refinements/record_main_lines.h"
#include "repository/lookups.h"

namespace tavelin {

namespace {

constexpr std::string_view kFalseLiteral = "'FALSE'LOG";
constexpr std::string_view kTrueLiteral = "'TRUE'LOG";

// What a block line's condition amounts to when it is spelled out in an expression.
struct Guard {
  enum Kind { Always, Never, Expression } kind = Always;
  int expression = 0;
};

// An expression number wins; a negative number names an expression as on logic units;
// otherwise the constant decides, and a missing condition always holds.
Guard readGuard(xml::Node blockLine) {
  xml::Node condition = OperationOf(blockLine).FirstChildByName(kCondition);
  if (!condition) return {};
  int64_t number = ParseInteger(condition.Attribute(kExp), 0);
  if (number == 0) number = ParseInteger(condition.Attribute(kVal), 0);
  if (number != 0 && number >= -INT32_MAX && number <= INT32_MAX)
    return {Guard::Expression, static_cast<int>(number < 0 ? -number : number)};
  std::string_view value = condition.Attribute(kVal);
  if (value == "N" || value == "78") return {Guard::Never, 0};
  return {};
}

// Appends the task's new expressions; the last id and the count are read once.
class ExpressionWriter {
 public:
  ExpressionWriter(ConversionRun& run, int programNo, int taskNo, xml::Node task)
      : run_(run), programNo_(programNo), taskNo_(taskNo) {
    expressions_ = task.FirstChildByName(kExpressions);
    if (!expressions_) expressions_ = task.AppendChild(kExpressions);
    lastId_ = GetLastExpressionId(expressions_);
    count_ = expressions_.ChildCount();
  }

  std::string CallText(int expressionNumber) const {
    return "ExpCalc('" +
           std::to_string(run_.Repo.GetExpressionId(programNo_, taskNo_, expressionNumber)) +
           "'EXP)";
  }

  // Appends the expression and returns its number (its position among the expressions).
  // The repository learns its id, so that later references to it name the right one.
  int Append(const std::string& syntax) {
    AppendNewExpression(expressions_, ++lastId_, syntax).SetMark(kAddedExpressionMark);
    ++count_;
    run_.Repo.Expression_Ids.push_back({programNo_, taskNo_, count_, lastId_});
    run_.Repo.Expressions.push_back({static_cast<uint16_t>(programNo_),
                                     static_cast<uint16_t>(taskNo_), static_cast<uint16_t>(count_),
                                     syntax});
    // The conditions of moved operations reuse generated expressions by their text.
    auto& generated = run_.GeneratedExpressions.ByTask[{programNo_, taskNo_}];
    if (generated.Expressions == expressions_) generated.NumberByText.emplace(syntax, count_);
    return count_;
  }

 private:
  ConversionRun& run_;
  int programNo_;
  int taskNo_;
  xml::Node expressions_;
  int lastId_ = 0;
  int count_ = 0;
};

// The condition under which the Else segment `k` runs: the If's condition and every
// earlier Else condition failed, and its own holds.
std::string elseSegmentCondition(const ExpressionWriter& writer, const Guard& ifGuard,
                                 const std::vector<Guard>& elseGuards, std::size_t k) {
  std::string text;
  switch (ifGuard.kind) {
    case Guard::Expression:
      text = "Not " + writer.CallText(ifGuard.expression);
      break;
    case Guard::Never:
      text = kTrueLiteral;
      break;
    case Guard::Always:
      text = kFalseLiteral;
      break;
  }
  for (std::size_t i = 0; i < k; ++i) {
    const Guard& earlier = elseGuards[i];
    if (earlier.kind == Guard::Expression)
      text += " And Not " + writer.CallText(earlier.expression);
    else if (earlier.kind == Guard::Always)
      text += " And " + std::string(kFalseLiteral);
  }
  const Guard& own = elseGuards[k];
  if (own.kind == Guard::Expression)
    text += " And " + writer.CallText(own.expression);
  else if (own.kind == Guard::Never)
    text += " And " + std::string(kFalseLiteral);
  return text;
}

// The Else line becomes an If whose whole condition is the new expression.
void turnElseIntoIf(xml::Node elseLine, int expressionNumber) {
  xml::Node block = OperationOf(elseLine);
  block.SetAttribute(kType, kBlockIf);
  xml::Node condition = block.FirstChildByName(kCondition);
  if (!condition) condition = block.AppendChild(kCondition);
  condition.RemoveAttribute(kVal);
  condition.SetAttribute(kExp, std::to_string(expressionNumber));
}

// The If blocks that hold a control select at their own depth (in the If segment or in
// an Else segment), with their Else lines, in line order. Collects the lines into `lines`
// in the same walk: a large Record Main is far larger than the caches, and a second walk
// would fetch every line again.
std::vector<TBlock> collectBlocksAroundSelects(xml::Node logicLines,
                                               std::vector<xml::Node>& lines) {
  // Every open level, loops included: an END_BLK closes the innermost one, whatever it is.
  struct Open {
    bool isIf = false;
    TBlock block;
    bool holdsSelect = false;
  };
  std::vector<Open> open;
  std::vector<TBlock> found;
  for (xml::Node line = logicLines.FirstChild(); line; line = line.NextSibling()) {
    if (line.Name() != kLogicLine) continue;
    const int i = static_cast<int>(lines.size());
    lines.push_back(line);
    const LineKind kind = KindOfLine(line);
    if (OpensLevel(kind)) {
      open.push_back({kind == LineKind::If, {i, {}}, false});
    } else if (open.empty()) {
      continue;
    } else if (kind == LineKind::Else) {
      if (open.back().isIf) open.back().block.ElseLines.push_back(i);
    } else if (kind == LineKind::Select && line.Mark() == kControlSelectMark) {
      open.back().holdsSelect = true;
    } else if (kind == LineKind::EndBlock) {
      if (open.back().isIf && open.back().holdsSelect && !open.back().block.ElseLines.empty())
        found.push_back(std::move(open.back().block));
      open.pop_back();
    }
  }
  std::sort(found.begin(), found.end(),
            [](const TBlock& a, const TBlock& b) { return a.IfLine < b.IfLine; });
  return found;
}

}  // namespace

bool SplitElseSegments(ConversionRun& run, int programNo, int taskNo, xml::Node task,
                       xml::Node logicLines, const std::vector<xml::Node>& lines,
                       const std::vector<TBlock>& blocks) {
  auto hasElse = [](const TBlock& block) { return !block.ElseLines.empty(); };
  if (std::none_of(blocks.begin(), blocks.end(), hasElse)) return false;
  std::vector<bool> closeBefore(lines.size(), false);
  bool changed = false;
  ExpressionWriter writer(run, programNo, taskNo, task);
  for (const TBlock& block : blocks) {
    if (block.ElseLines.empty()) continue;
    Guard ifGuard = readGuard(lines[block.IfLine]);
    std::vector<Guard> elseGuards;
    for (int elseLine : block.ElseLines) elseGuards.push_back(readGuard(lines[elseLine]));
    for (std::size_t k = 0; k < block.ElseLines.size(); ++k) {
      int elseLine = block.ElseLines[k];
      int expression = writer.Append(elseSegmentCondition(writer, ifGuard, elseGuards, k));
      turnElseIntoIf(lines[elseLine], expression);
      closeBefore[elseLine] = true;
      changed = true;
    }
  }
  if (!changed) return false;

  std::vector<xml::Node> order;
  order.reserve(lines.size() + blocks.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (closeBefore[i]) order.push_back(AppendNewLine(logicLines, kEndBlock));
    order.push_back(lines[i]);
  }
  ArrangeLines(logicLines, order);
  return true;
}

void ElseBlocksToIfBlocks(ConversionRun& run, TaskWorkItem& item) {
  if (!item.TaskLogic) return;
  xml::Node logicLines = GetRecordMainLogicLines(item.TaskLogic);
  if (!logicLines) return;
  std::vector<xml::Node> lines;
  std::vector<TBlock> blocks = collectBlocksAroundSelects(logicLines, lines);
  if (blocks.empty()) return;
  // The new lines shift the Record Main's positions, which the recompute update must see.
  if (SplitElseSegments(run, item.ProgramNo, item.TaskNo, item.TaskLogic.Parent(), logicLines,
                        lines, blocks))
    run.ProgramChanged = true;
}

}  // namespace tavelin
