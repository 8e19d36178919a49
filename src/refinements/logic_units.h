// What the handler passes ask of a task's logic units: which control a unit belongs to,
// its kind, and whether it defines a data view.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "xml/document.h"

namespace tavelin {

// A gathered unit with its Level and Type values.
struct TLogicUnit {
  xml::Node Unit;
  std::string Level;
  std::string Type;
};

// A unit with a line whose operation is a Select; such units are never sorted or copied.
bool IsDataViewUnit(xml::Node unit);

// The LogicUnit children of a TaskLogic that carry a TXT, by the TXT's `val`, each list in
// document order.
using UnitsByName = std::unordered_map<std::string, std::vector<xml::Node>>;
UnitsByName GatherUnitsByName(xml::Node taskLogic);

}  // namespace tavelin
