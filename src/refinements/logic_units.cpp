/*
 * Answers questions about a task's logic units by scanning their children, without changing the
 * document.
 */
#include "refinements/logic_units.h"

#include "conversion/task_logic.h"

namespace tavelin {

bool IsDataViewUnit(xml::Node unit) {
  xml::Node lines = unit.FirstChildByName(kLogicLines);
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling())
    if (OperationKind(line) == kSelect) return true;
  return false;
}

UnitsByName GatherUnitsByName(xml::Node taskLogic) {
  UnitsByName units;
  for (xml::Node unit = taskLogic.FirstChild(); unit; unit = unit.NextSibling()) {
    if (unit.Name() != kLogicUnit) continue;
    // A unit without a TXT is left out; units with the same name share one list.
    xml::Node name = unit.FirstChildByName("TXT");
    if (name) units[std::string(name.Attribute(kVal))].push_back(unit);
  }
  return units;
}

}  // namespace tavelin
