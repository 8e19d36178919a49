#include "conversion/convertibility_check.h"

#include <string_view>
#include <vector>

#include "base/text.h"
#include "conversion/task_logic.h"

namespace tavelin {

namespace {

constexpr std::string_view kOnlineTask = "O";

bool isOnlineTask(xml::Node taskLogic) {
  return taskLogic.Parent().Path("Header/TaskType").Value() == kOnlineTask;
}

bool hasLevelMUnit(xml::Node taskLogic) {
  for (xml::Node unit = taskLogic.FirstChild(); unit; unit = unit.NextSibling())
    if (unit.FirstChild() && unit.FirstChildByName(kLevel).Attribute(kVal) == "M") return true;
  return false;
}

// What the check needs to know of a Record Main line, asked once per line.
struct LineFacts {
  LineKind Kind = LineKind::Other;
  bool ControlSelect = false;
  // A Zoom block is a BLOCK whose own Modifier says Zoom After ("J") or Zoom Before ("Z").
  bool ZoomBlock = false;
};

LineFacts factsOf(const ConversionRun& run, int programNo, int taskNo, xml::Node line) {
  const xml::Node op = OperationOf(line);
  LineFacts facts{.Kind = KindOfOperation(op, op.Name())};
  if (facts.Kind == LineKind::Select) {
    facts.ControlSelect = IsControlSelect(run, programNo, taskNo,
                                          ParseInt32(op.Attribute(kFieldId)), op.Attribute("Name"));
  } else if (IsBlockLine(facts.Kind)) {
    const std::string_view modifier = ChildVal(op, kModifier);
    facts.ZoomBlock = modifier == "J" || modifier == "Z";
  }
  return facts;
}

// Where the Zoom blocks of a run of lines end, found in one walk as FindMatchingEndBlock
// finds each: an If or a loop opens a level, an END_BLK closes the innermost one, and a Zoom
// block that opens no level (an Else) ends with the level it lies in.
class ZoomBlockEnds {
 public:
  // Feeds the next line; `position` is its place in the run.
  void Add(int position, const LineFacts& facts) {
    if (OpensLevel(facts.Kind)) waiting_.emplace_back();
    if (facts.ZoomBlock) {
      waiting_.back().push_back(position);
      ++open_;
    }
    if (facts.Kind != LineKind::EndBlock) return;
    for (int block : waiting_.back()) ends_.push_back({block, position});
    open_ -= static_cast<int>(waiting_.back().size());
    if (waiting_.size() > 1)
      waiting_.pop_back();
    else
      waiting_.back().clear();
  }
  // Some Zoom block fed so far has not found its end.
  bool SomeOpen() const { return open_ > 0; }
  // Each Zoom block that found its end, with the position of the end.
  const std::vector<std::pair<int, int>>& Ended() const { return ends_; }

 private:
  std::vector<std::vector<int>> waiting_ = std::vector<std::vector<int>>(1);
  std::vector<std::pair<int, int>> ends_;
  int open_ = 0;
};

// A loop repeats the lines it encloses. Cut at a control select, its parts would land in
// different handlers and each run once, so a loop open at a control select (one around it,
// or one that never closes) cannot be converted.
bool loopEnclosesControlSelect(const std::vector<LineFacts>& all) {
  std::vector<bool> openLevels;  // true for a loop
  int openLoops = 0;
  for (const LineFacts& facts : all) {
    if (OpensLevel(facts.Kind)) {
      openLevels.push_back(facts.Kind == LineKind::Loop);
      openLoops += openLevels.back() ? 1 : 0;
    } else if (facts.Kind == LineKind::EndBlock && !openLevels.empty()) {
      openLoops -= openLevels.back() ? 1 : 0;
      openLevels.pop_back();
    } else if (facts.ControlSelect && openLoops > 0) {
      return true;
    }
  }
  return false;
}

bool isTooComplex(const ConversionRun& run, int programNo, int taskNo, xml::Node lines) {
  std::vector<LineFacts> all;
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling())
    all.push_back(factsOf(run, programNo, taskNo, line));
  int first = -1;
  for (std::size_t i = 0; i < all.size() && first < 0; ++i)
    if (all[i].ControlSelect) first = static_cast<int>(i);
  if (first < 0) return false;
  if (loopEnclosesControlSelect(all)) return true;

  // A Zoom block that opens before the first control must close before it.
  ZoomBlockEnds whole;
  for (int i = 0; i < static_cast<int>(all.size()); ++i) {
    LineFacts facts = all[i];
    facts.ZoomBlock = facts.ZoomBlock && i < first;
    whole.Add(i, facts);
  }
  for (const auto& [block, end] : whole.Ended())
    if (end >= first) return true;

  // Every Zoom block between two controls must close between them.
  ZoomBlockEnds segment;
  int position = 0;
  for (std::size_t i = first + 1; i < all.size(); ++i) {
    if (all[i].ControlSelect) {
      if (segment.SomeOpen()) return true;
      segment = ZoomBlockEnds();
      position = 0;
    } else if (!IsDataViewKind(all[i].Kind)) {  // the data view belongs to no segment
      segment.Add(position++, all[i]);
    }
  }
  return false;
}

}  // namespace

void CheckConvertible(ConversionRun& run, int programNo, int taskNo, xml::Node taskLogic) {
  if (!taskLogic) return;
  if (!isOnlineTask(taskLogic)) {
    DeleteLevelMUnit(taskLogic);
    taskLogic.SetMark(kSkipMark);
    return;
  }
  xml::Node lines = GetRecordMainLogicLines(taskLogic);
  if (!lines || !hasLevelMUnit(taskLogic)) {
    taskLogic.SetMark(kSkipMark);
    return;
  }
  if (isTooComplex(run, programNo, taskNo, lines)) {
    taskLogic.SetMark(kSkipMark);
    LogTooComplex(run.Log(), programNo, taskNo);
  }
}

}  // namespace tavelin
