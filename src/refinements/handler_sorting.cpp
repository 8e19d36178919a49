#include "refinements/handler_sorting.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/text.h"
#include "conversion/task_logic.h"
#include "refinements/logic_units.h"

namespace tavelin {

namespace {

struct UnitKind {
  std::string_view Level;
  std::string_view Type;
};

constexpr UnitKind kControlPrefix{"C", "P"};
constexpr UnitKind kControlVerification{"C", "V"};
constexpr UnitKind kControlSuffix{"C", "S"};
constexpr UnitKind kEventHandler{"H", "U"};

constexpr std::array<UnitKind, 4> kGroupByControlOrder{kControlPrefix, kEventHandler,
                                                       kControlVerification, kControlSuffix};
constexpr std::array<UnitKind, 3> kGroupEventsOrder{kControlPrefix, kControlVerification,
                                                    kControlSuffix};

// The unit's place in the first-stage order; -1 for a kind that takes no part (it stays
// where it is).
template <std::size_t N>
int kindRank(const std::array<UnitKind, N>& order, const TLogicUnit& unit) {
  for (std::size_t rank = 0; rank < N; ++rank)
    if (unit.Level == order[rank].Level && unit.Type == order[rank].Type)
      return static_cast<int>(rank);
  return -1;
}

TLogicUnit describe(xml::Node unit) {
  return {unit, std::string(ChildVal(unit, kLevel)), std::string(ChildVal(unit, kType))};
}

// The names of the controls of the Record Main's control selects, in line order.
std::vector<std::string> controlSelectNames(const ConversionRun& run, const TaskWorkItem& item) {
  std::vector<std::string> names;
  xml::Node lines = GetRecordMainLogicLines(item.TaskLogic);
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling()) {
    if (OperationKind(line) != kSelect) continue;
    xml::Node select = OperationOf(line);
    const int fieldId = ParseInt32(select.Attribute(kFieldId));
    const std::string_view name = select.Attribute("Name");
    if (!IsControlSelect(run, item.ProgramNo, item.TaskNo, fieldId, name)) continue;
    xml::Node control = GetSelectControl(run, item.ProgramNo, item.TaskNo, fieldId, name);
    xml::Node controlName = control.FirstChild().FirstChildByName(kControlName);
    if (controlName) names.emplace_back(controlName.Attribute(kVal));
  }
  return names;
}

// Moves the control's units of the listed kinds to the end of the task's logic, kind by
// kind, each kind in document order. `units` is the control's units in document order and
// is kept so: the units that stay come first, the moved ones follow in their new order.
template <std::size_t N>
void moveToEndInKindOrder(xml::Node taskLogic, std::vector<xml::Node>& units,
                          const std::array<UnitKind, N>& order) {
  std::vector<std::pair<int, xml::Node>> moving;
  std::vector<xml::Node> staying;
  for (xml::Node unit : units) {
    const int rank = IsDataViewUnit(unit) ? -1 : kindRank(order, describe(unit));
    if (rank < 0)
      staying.push_back(unit);
    else
      moving.emplace_back(rank, unit);
  }
  std::stable_sort(moving.begin(), moving.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [rank, unit] : moving) {
    taskLogic.AppendMove(unit);
    staying.push_back(unit);
  }
  units = std::move(staying);
}

// Moves the control's event handlers (data-view units too) to the end, in document order.
void moveEventHandlersToEnd(xml::Node taskLogic, std::vector<xml::Node>& units) {
  std::vector<xml::Node> staying;
  std::vector<xml::Node> moved;
  for (xml::Node unit : units) {
    const TLogicUnit kind = describe(unit);
    const bool isEventHandler =
        kind.Level == kEventHandler.Level && kind.Type == kEventHandler.Type;
    (isEventHandler ? moved : staying).push_back(unit);
  }
  for (xml::Node unit : moved) {
    taskLogic.AppendMove(unit);
    staying.push_back(unit);
  }
  units = std::move(staying);
}

}  // namespace

void SortTaskHandlers(ConversionRun& run, TaskWorkItem& item) {
  const std::vector<std::string> names = controlSelectNames(run, item);
  if (names.empty()) return;
  UnitsByName unitsByName = GatherUnitsByName(item.TaskLogic);
  const bool groupEvents = run.Settings.SortEventHandlers == kSortGroupEventsTogether;

  for (const std::string& name : names) {
    auto found = unitsByName.find(name);
    if (found == unitsByName.end()) continue;
    if (groupEvents)
      moveToEndInKindOrder(item.TaskLogic, found->second, kGroupEventsOrder);
    else
      moveToEndInKindOrder(item.TaskLogic, found->second, kGroupByControlOrder);
  }
  if (!groupEvents) return;
  for (const std::string& name : names) {
    auto found = unitsByName.find(name);
    if (found != unitsByName.end()) moveEventHandlersToEnd(item.TaskLogic, found->second);
  }
}

}  // namespace tavelin
