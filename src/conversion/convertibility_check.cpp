#include "conversion/convertibility_check.h"

#include <string_view>
#include <vector>

#include "conversion/task_logic.h"
#include "xml/text.h"

namespace tavelin {

namespace {

constexpr std::string_view kOnlineTask = "O";

bool isOnlineTask(xml::Node taskLogic) {
  return taskLogic.Parent().Path("Header/TaskType").Value() == kOnlineTask;
}

bool hasLevelMUnit(xml::Node taskLogic) {
  for (xml::Node unit = taskLogic.FirstChild(); unit; unit = unit.NextSibling())
    if (unit.FirstChild() && unit.FirstChildByName("Level").Attribute("val") == "M") return true;
  return false;
}

// What the check needs to know of a Record Main line, asked once per line.
struct LineFacts {
  bool ControlSelect = false;
  bool LeftOutOfSegment = false;  // lines that define data rather than act
  bool OpensIf = false;
  // A Zoom block is a BLOCK whose own Modifier says Zoom After ("J") or Zoom Before ("Z").
  bool ZoomBlock = false;
  bool EndBlock = false;
};

LineFacts factsOf(const ConversionRun& run, int programNo, int taskNo, xml::Node line) {
  xml::Node op = line.FirstChild();
  const std::string_view kind = op.Name();
  LineFacts facts;
  if (kind == "Select") {
    facts.LeftOutOfSegment = true;
    facts.ControlSelect = IsControlSelect(
        run, programNo, taskNo, ParseInt32(op.Attribute("FieldID")), op.Attribute("Name"));
  } else if (kind == "LNK" || kind == "END_LINK" || kind == "DATAVIEW_SRC") {
    facts.LeftOutOfSegment = true;
  } else if (kind == "BLOCK") {
    facts.OpensIf = op.Attribute("Type") == "I";
    const std::string_view modifier = op.FirstChildByName("Modifier").Attribute("val");
    facts.ZoomBlock = modifier == "J" || modifier == "Z";
  } else if (kind == "END_BLK") {
    facts.EndBlock = true;
  }
  return facts;
}

// Where the Zoom blocks of a run of lines end, found in one walk as FindMatchingEndBlock
// finds each: an If opens a level, an END_BLK closes the innermost one, and a Zoom block
// that is no If ends with the level it lies in.
class ZoomBlockEnds {
 public:
  // Feeds the next line; `position` is its place in the run.
  void Add(int position, const LineFacts& facts) {
    if (facts.OpensIf) waiting_.emplace_back();
    if (facts.ZoomBlock) {
      waiting_.back().push_back(position);
      ++open_;
    }
    if (!facts.EndBlock) return;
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

bool isTooComplex(const ConversionRun& run, int programNo, int taskNo, xml::Node lines) {
  std::vector<LineFacts> all;
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling())
    all.push_back(factsOf(run, programNo, taskNo, line));
  int first = -1;
  for (std::size_t i = 0; i < all.size() && first < 0; ++i)
    if (all[i].ControlSelect) first = static_cast<int>(i);
  if (first < 0) return false;

  // A Zoom block that opens before the first control must close before it.
  ZoomBlockEnds whole;
  for (int i = 0; i < static_cast<int>(all.size()); ++i)
    whole.Add(
        i, i < first ? all[i] : LineFacts{.OpensIf = all[i].OpensIf, .EndBlock = all[i].EndBlock});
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
    } else if (!all[i].LeftOutOfSegment) {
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
    LogTooComplex(run, programNo, taskNo);
  }
}

}  // namespace tavelin
