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

xml::Node operationOf(xml::Node line) {
  return line.FirstChild();
}

// A Zoom block is a BLOCK whose own Modifier says Zoom After ("J") or Zoom Before ("Z").
bool isZoomBlock(xml::Node line) {
  xml::Node op = operationOf(line);
  if (op.Name() != "BLOCK") return false;
  std::string_view modifier = op.FirstChildByName("Modifier").Attribute("val");
  return modifier == "J" || modifier == "Z";
}

bool isControlSelect(const ConversionRun& run, int programNo, int taskNo, xml::Node line) {
  xml::Node op = operationOf(line);
  if (op.Name() != "Select") return false;
  return IsControlSelect(run, programNo, taskNo, ParseInt32(op.Attribute("FieldID")),
                         op.Attribute("Name"));
}

// Lines that define data rather than act are not part of a segment.
bool isLeftOutOfSegment(xml::Node line) {
  std::string_view kind = operationOf(line).Name();
  return kind == "Select" || kind == "LNK" || kind == "END_LINK" || kind == "DATAVIEW_SRC";
}

// The matching END_BLK of the block at `index`, searched within `segment` only.
bool hasEndWithin(const std::vector<xml::Node>& segment, std::size_t index) {
  int depth = 0;
  for (std::size_t i = index + 1; i < segment.size(); ++i) {
    xml::Node op = operationOf(segment[i]);
    if (op.Name() == "BLOCK" && op.Attribute("Type") == "I") ++depth;
    if (op.Name() == "END_BLK") {
      if (depth == 0) return true;
      --depth;
    }
  }
  return false;
}

bool segmentCrossesControl(const std::vector<xml::Node>& segment) {
  for (std::size_t i = 0; i < segment.size(); ++i)
    if (isZoomBlock(segment[i]) && !hasEndWithin(segment, i)) return true;
  return false;
}

bool isTooComplex(const ConversionRun& run, int programNo, int taskNo, xml::Node lines) {
  std::vector<xml::Node> all;
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling()) all.push_back(line);
  int first = -1;
  for (std::size_t i = 0; i < all.size() && first < 0; ++i)
    if (isControlSelect(run, programNo, taskNo, all[i])) first = static_cast<int>(i);
  if (first < 0) return false;

  // A Zoom block that opens before the first control must close before it.
  for (int i = 0; i < first; ++i) {
    if (!isZoomBlock(all[i])) continue;
    xml::Node end = FindMatchingEndBlock(lines, i);
    if (end && end.IndexInParent() >= first) return true;
  }

  // Every Zoom block between two controls must close between them.
  std::vector<xml::Node> segment;
  for (std::size_t i = first + 1; i < all.size(); ++i) {
    if (isControlSelect(run, programNo, taskNo, all[i])) {
      if (segmentCrossesControl(segment)) return true;
      segment.clear();
    } else if (!isLeftOutOfSegment(all[i])) {
      segment.push_back(all[i]);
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
