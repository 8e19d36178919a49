// Checks that converted task logic is well formed: every If block of a logic unit closes in
// that unit, and every condition that names an expression names one the task has.
// Header-only helpers for tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "xml/document.h"

namespace tavelin::testing {

namespace wellformed_detail {

inline std::string describeUnit(xml::Node unit) {
  auto val = [&](const char* name) {
    return std::string(unit.FirstChildByName(name).Attribute("val"));
  };
  return "unit " + std::string(unit.Attribute("id")) + " (" + val("Level") + "/" + val("Type") +
         " " + val("TXT") + ")";
}

// Every If and loop block of a unit closes in that unit, and every Else lies directly
// inside an If.
inline void checkBlocks(xml::Node unit, std::vector<std::string>& faults) {
  xml::Node lines = unit.FirstChildByName("LogicLines");
  std::vector<bool> open;  // the open levels, innermost last: true for an If, false for a loop
  int index = 0;
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling(), ++index) {
    xml::Node operation = line.FirstChild();
    const std::string_view kind = operation.Name();
    const std::string_view type = operation.Attribute("Type");
    if (kind == "BLOCK" && type != "E") {
      open.push_back(type == "I");
    } else if (kind == "BLOCK" && (open.empty() || !open.back())) {
      faults.push_back(describeUnit(unit) + ": Else outside an If at line " +
                       std::to_string(index));
    } else if (kind == "END_BLK") {
      if (open.empty())
        faults.push_back(describeUnit(unit) + ": END_BLK without a block at line " +
                         std::to_string(index));
      else
        open.pop_back();
    }
  }
  if (!open.empty())
    faults.push_back(describeUnit(unit) + ": " + std::to_string(open.size()) +
                     " block(s) not closed");
}

// An expression reference: "-n" in a Condition's val, or a positive Exp attribute.
inline void checkReference(xml::Node element, int expressionCount, const std::string& where,
                           std::vector<std::string>& faults) {
  int64_t number = 0;
  const std::string_view val = element.Attribute("val");
  if (!val.empty() && val[0] == '-' && TryParseInteger(val, number) && -number > expressionCount)
    faults.push_back(where + ": " + std::string(element.Name()) + " val " + std::string(val) +
                     " names no expression");
  const std::string_view exp = element.Attribute("Exp");
  if (TryParseInteger(exp, number) && number > expressionCount)
    faults.push_back(where + ": " + std::string(element.Name()) + " Exp " + std::string(exp) +
                     " names no expression");
}

template <typename Visit>
void forEachBelow(xml::Node node, Visit visit) {
  for (xml::Node child = node.FirstChild(); child; child = child.NextSibling()) {
    visit(child);
    forEachBelow(child, visit);
  }
}

}  // namespace wellformed_detail

// Every way in which the logic and the conditions of `task` (a Task element, its sub-tasks
// not included) are malformed; empty when they are well formed.
inline std::vector<std::string> MalformedParts(xml::Node task) {
  using namespace wellformed_detail;
  std::vector<std::string> faults;
  const int expressionCount = task.FirstChildByName("Expressions").ChildCount();
  xml::Node taskLogic = task.FirstChildByName("TaskLogic");
  for (xml::Node unit = taskLogic.FirstChild(); unit; unit = unit.NextSibling()) {
    checkBlocks(unit, faults);
    forEachBelow(unit, [&](xml::Node element) {
      if (element.Name() == "Condition")
        checkReference(element, expressionCount, describeUnit(unit), faults);
    });
  }
  forEachBelow(task.FirstChildByName("TaskForms"), [&](xml::Node element) {
    if (element.Name() == "AllowParking")
      checkReference(element, expressionCount, "control", faults);
  });
  return faults;
}

// Every If, loop and Else line of the task's logic whose EndBlock or EndBlockSegment is not
// the task line number (1-based over all units) of the END_BLK, or the next Else, that ends it.
inline std::vector<std::string> MisnumberedBlocks(xml::Node taskLogic) {
  struct Open {
    std::vector<xml::Node> parts;  // the block line and its Else lines
    std::vector<int> partStarts;
  };
  std::vector<std::string> faults;
  std::vector<Open> open;
  auto expect = [&](xml::Node block, int lineNo, std::string_view attribute, int expected) {
    if (block.Attribute(attribute) != std::to_string(expected))
      faults.push_back("line " + std::to_string(lineNo) + ": " + std::string(attribute) + " " +
                       std::string(block.Attribute(attribute)) + ", expected " +
                       std::to_string(expected));
  };
  int lineNo = 0;
  for (xml::Node unit = taskLogic.FirstChild(); unit; unit = unit.NextSibling()) {
    xml::Node lines = unit.FirstChildByName("LogicLines");
    for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling()) {
      ++lineNo;
      xml::Node operation = line.FirstChild();
      const std::string_view kind = operation.Name();
      const bool isElse = kind == "BLOCK" && operation.Attribute("Type") == "E";
      if (kind == "BLOCK" && !isElse) {
        open.push_back({{operation}, {lineNo}});
      } else if ((isElse || kind == "END_BLK") && !open.empty()) {
        Open& block = open.back();
        // The part before this line ends here.
        expect(block.parts.back(), block.partStarts.back(), "EndBlockSegment", lineNo);
        if (isElse) {
          block.parts.push_back(operation);
          block.partStarts.push_back(lineNo);
          continue;
        }
        for (std::size_t i = 0; i < block.parts.size(); ++i)
          expect(block.parts[i], block.partStarts[i], "EndBlock", lineNo);
        open.pop_back();
      }
    }
  }
  return faults;
}

inline ::testing::AssertionResult IsWellFormed(xml::Node task) {
  const std::vector<std::string> faults = MalformedParts(task);
  if (faults.empty()) return ::testing::AssertionSuccess();
  auto result = ::testing::AssertionFailure();
  for (const std::string& fault : faults) result << fault << "\n";
  return result;
}

}  // namespace tavelin::testing
