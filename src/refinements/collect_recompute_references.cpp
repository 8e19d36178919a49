#include "refinements/collect_recompute_references.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "base/text.h"
#include "conversion/task_logic.h"

namespace tavelin {

namespace {

constexpr std::string_view kRecomputeInfo = "INT_RECOMP_INFO";
constexpr std::string_view kRecomputeValue = "v";
constexpr std::string_view kRecomputeIndex = "_RecomputeIndex";
constexpr std::string_view kRecomputeLength = "_RecomputeLength";

void collectReferences(xml::Node info, const std::vector<xml::Node>& recordMainLines,
                       std::vector<TRecompute_Reference>& references) {
  for (xml::Node v = info.FirstChild(); v; v = v.NextSibling()) {
    if (!EqualsIgnoreCase(v.Name(), kRecomputeValue)) continue;
    int64_t number = 0;
    if (!TryParseInteger(v.Text(), number)) continue;
    if (number < 1 || number > static_cast<int64_t>(recordMainLines.size())) continue;
    references.push_back({static_cast<int>(number), v, false, recordMainLines[number - 1]});
  }
}

int64_t firstAttributeOfChild(xml::Node element, std::string_view childName) {
  return ParseInteger(element.FirstChildByName(childName).Value(), 0);
}

// The Record Main lines, and apart the operations of its Select lines, in one walk: a large
// Record Main is far larger than the caches, and a second walk would fetch every line again.
struct RecordMainLines {
  std::vector<xml::Node> Lines;
  std::vector<xml::Node> Selects;

  explicit RecordMainLines(xml::Node logicLines) {
    for (xml::Node line = logicLines.FirstChild(); line; line = line.NextSibling()) {
      if (line.Name() != kLogicLine) continue;
      Lines.push_back(line);
      if (xml::Node operation = OperationOf(line); operation.Name() == kSelect)
        Selects.push_back(operation);
    }
  }
};

// Every Select names a slice of the references (1-based index and length); a reference is
// used when some slice covers it. The slices are summed as differences so that long,
// overlapping slices cost no more than one walk.
void markUsedReferences(const std::vector<xml::Node>& selects,
                        std::vector<TRecompute_Reference>& references) {
  const int64_t count = static_cast<int64_t>(references.size());
  std::vector<int> coverChanges(references.size() + 1, 0);
  for (xml::Node select : selects) {
    int64_t length = firstAttributeOfChild(select, kRecomputeLength);
    int64_t index = firstAttributeOfChild(select, kRecomputeIndex);
    if (length < 1 || index < 1 || index > count) continue;
    int64_t first = index - 1;
    int64_t end = std::min(count, first + length);
    ++coverChanges[first];
    --coverChanges[end];
  }
  int covering = 0;
  for (std::size_t i = 0; i < references.size(); ++i) {
    covering += coverChanges[i];
    references[i].Used = covering > 0;
  }
}

}  // namespace

void CollectRecomputeReferences(ConversionRun& run, TaskWorkItem& item) {
  TRecompute& entry = run.Recompute.emplace_back();
  entry.ProgramNo = item.ProgramNo;
  entry.TaskNo = item.TaskNo;
  if (!item.TaskLogic) return;

  // Most tasks have no recompute information: their Record Main is not walked.
  std::optional<RecordMainLines> recordMain;
  xml::Node task = item.TaskLogic.Parent();
  for (xml::Node child = task.FirstChild(); child; child = child.NextSibling()) {
    if (!EqualsIgnoreCase(child.Name(), kRecomputeInfo)) continue;
    if (!entry.Info) {
      entry.Info = child;
      recordMain.emplace(GetRecordMainLogicLines(item.TaskLogic));
    }
    collectReferences(child, recordMain->Lines, entry.References);
  }
  if (!entry.References.empty()) markUsedReferences(recordMain->Selects, entry.References);
}

}  // namespace tavelin
