/*
 * Puts a given condition on an operation, or on the kAllowParking property of a control. A plain
 * No is written as a value. An expression becomes a short call text, which goes into a new or
 * reused expression of the task or is joined with And to the expression already referred to; with
 * `replace`, an existing reference is pointed at the given expression itself. Marked expressions
 * are indexed by text for each task, so that they can be reused. References are positions, so new
 * expressions go at the end and earlier numbers stay valid.
 */
#include "conversion/conditions.h"

#include <cstdlib>
#include <string>

#include "base/text.h"
#include "conversion/property_list.h"
#include "conversion/task_logic.h"
#include "repository/lookups.h"

namespace tavelin {

namespace {

// A given condition: its expression number, and whether it is a plain No.
struct GivenCondition {
  int Expression = 0;
  bool IsNo = false;
  bool AddsNothing() const { return Expression == 0 && !IsNo; }
};

GivenCondition readGiven(xml::Node condition) {
  GivenCondition given;
  // An expression number wins: kVal is looked at only when kExp gives 0, which ParseInt32 also
  // returns for text that is no number.
  given.Expression = ParseInt32(condition.Attribute(kExp));
  if (given.Expression == 0) given.IsNo = condition.Attribute(kVal) == "N";
  return given;
}

// Id 12 gives ExpCalc('12'EXP). The call names the expression's id, which need not equal its
// number, the position in the task.
std::string callText(int id) {
  return std::string("ExpCalc('").append(std::to_string(id)).append("'EXP)");
}

std::string callTextOf(const ConversionRun& run, int programNo, int taskNo, int expression) {
  return callText(run.Repo.GetExpressionId(programNo, taskNo, expression));
}

// What a condition is added to: the task, and the element two levels below it from which
// expressions are searched.
struct Target {
  ConversionRun& Run;
  int ProgramNo;
  int TaskNo;
  xml::Node Task;
};

GeneratedExpressionIndex::TaskExpressions& generatedOf(Target& target) {
  xml::Node expressions = target.Task.FirstChildByName(kExpressions);
  auto& known = target.Run.GeneratedExpressions.ByTask[{target.ProgramNo, target.TaskNo}];
  // The index holds while the task has the same expressions element. Otherwise it is built anew
  // from the marks, and clearing LastExpression makes refreshTally count again.
  if (known.Expressions && known.Expressions == expressions) return known;
  known.Expressions = expressions;
  known.NumberByText.clear();
  known.LastExpression = xml::Node();
  int position = 0;
  for (xml::Node expression = expressions.FirstChild(); expression;
       expression = expression.NextSibling()) {
    // Unmarked expressions count too, since a number is a position among all of them; emplace
    // keeps the first of two equal texts, as FindExpressionBySyntax does.
    ++position;
    if (expression.Mark() == kAddedExpressionMark)
      known.NumberByText.emplace(std::string(ChildVal(expression, kExpSyntax)), position);
  }
  return known;
}

// FindExpressionBySyntax through the run's index of generated expressions.
int findGenerated(Target& target, const std::string& text) {
  const auto& known = generatedOf(target).NumberByText;
  auto found = known.find(text);
  return found == known.end() ? 0 : found->second;
}

// Brings the count and the largest id of the task's expressions up to date. They are read
// again only when an expression was appended elsewhere since (expressions are never
// deleted during a run), so that appending many expressions to a task stays linear.
void refreshTally(GeneratedExpressionIndex::TaskExpressions& known, xml::Node expressions) {
  xml::Node last = expressions.LastChild();
  if (known.LastExpression && known.LastExpression == last) return;
  known.Count = expressions.ChildCount();
  known.LastId = GetLastExpressionId(expressions);
  known.LastExpression = last;
}

xml::Node expressionsOf(xml::Node task, bool create) {
  xml::Node expressions = task.FirstChildByName(kExpressions);
  if (!expressions && create) expressions = task.AppendChild(kExpressions);
  return expressions;
}

// Appends an expression to the task and returns its number (its position).
int appendExpression(Target& target, const std::string& text, bool marked) {
  auto& known = generatedOf(target);
  xml::Node expressions = expressionsOf(target.Task, true);
  refreshTally(known, expressions);
  // With 4 expressions and a largest id of 9, the new one gets id 10 and number 5.
  const int id = known.LastId + 1;
  xml::Node expression = AppendNewExpression(expressions, id, text);
  if (marked) expression.SetMark(kAddedExpressionMark);
  known.LastExpression = expression;
  known.LastId = id;
  const int number = ++known.Count;
  // The element may just have been created; storing it keeps the next generatedOf from rebuilding
  // the index.
  known.Expressions = expressions;
  if (marked) known.NumberByText.emplace(text, number);
  return number;
}

int findOrAppend(Target& target, const std::string& text, bool marked) {
  const int found = findGenerated(target, text);
  return found != 0 ? found : appendExpression(target, text, marked);
}

// And-combines `text` into expression `current` of the target. Returns the number of the
// expression the target must now refer to (`current` when it was extended in place), or 0
// when nothing changes.
int combineWithExpression(Target& target, int current, const std::string& text, bool markCombined) {
  if (current == 0) return 0;
  xml::Node expressions = expressionsOf(target.Task, false);
  // Numbers start at 1, child indexes at 0.
  xml::Node expression = expressions.Child(current - 1);
  if (!expression) return 0;
  const std::string old(Trim(ChildVal(expression, kExpSyntax)));
  // A condition that the expression already contains is not added a second time.
  if (old.find(text) != std::string::npos) return 0;
  auto& known = generatedOf(target);
  refreshTally(known, expressions);
  // An appended expression would get id LastId + 1. A text that calls this id would make the
  // combined expression call itself, so nothing is changed.
  if (EqualsIgnoreCase(text, callText(known.LastId + 1))) return 0;
  // The brackets keep each side whole: without them, an Or in the old text could group differently
  // with the And.
  const std::string combined = "(" + old + ") And (" + text + ")";
  if (target.Run.Repo.GetExpressionUseCount(target.ProgramNo, target.TaskNo, current) == 1) {
    // Used only here: extended in place.
    xml::Node syntax = expression.FirstChildByName(kExpSyntax);
    if (!syntax) syntax = expression.AppendChild(kExpSyntax);
    syntax.SetAttribute(kVal, combined);
    return current;
  }
  // Other uses still need the old text, so the combination goes into an expression of its own.
  return findOrAppend(target, combined, markCombined);
}

// An operation refers to expression 5 as -5, while a control's kExp is written as a plain 5.
std::string conditionReference(int number) {
  return std::string("-").append(std::to_string(number));
}

xml::Node addAllowParking(xml::Node properties) {
  return InsertProperty(properties, kAllowParking, kAllowParkingPropertyId);
}

void addConditionToControl(ConversionRun& run, int programNo, int taskNo, xml::Node control,
                           bool replace, xml::Node condition) {
  xml::Node properties = control.FirstChildByName(kPropertyList);
  if (!properties) return;
  const GivenCondition given = readGiven(condition);
  if (given.AddsNothing()) return;
  // The task is taken three levels above a control, but two above an operation.
  Target target{run, programNo, taskNo, control.Parent().Parent().Parent()};
  const std::string text = callTextOf(run, programNo, taskNo, given.Expression);
  xml::Node allowParking = properties.FirstChildByName(kAllowParking);
  if (given.IsNo) {
    if (!allowParking) {
      addAllowParking(properties).AddAttribute(kVal, "N");
      return;
    }
    // Setting kExp to 0 drops an earlier expression, whatever `replace` says; a nonzero number
    // would still be read as a reference.
    allowParking.SetAttribute(kExp, "0");
    allowParking.SetAttribute(kVal, "N");
    return;
  }
  if (!allowParking) {
    const int number = findOrAppend(target, text, true);
    addAllowParking(properties).AddAttribute(kExp, std::to_string(number));
    return;
  }
  const int current = ParseInt32(allowParking.Attribute(kExp));
  if (current == 0) {
    allowParking.SetAttribute(kExp, std::to_string(findOrAppend(target, text, true)));
    return;
  }
  if (replace) {
    // The reference goes straight to the given expression's number, without a call text.
    allowParking.SetAttribute(kExp, std::to_string(given.Expression));
    return;
  }
  // A newly appended combination stays unmarked here, unlike for operations, so later searches by
  // text do not find it.
  const int number = combineWithExpression(target, std::abs(current), text, false);
  if (number != 0) allowParking.SetAttribute(kExp, std::to_string(number));
}

}  // namespace

void AddConditionToOperation(ConversionRun& run, int programNo, int taskNo, xml::Node unit,
                             bool replace, xml::Node condition) {
  if (!unit || !condition) return;
  const GivenCondition given = readGiven(condition);
  if (given.AddsNothing()) return;
  Target target{run, programNo, taskNo, unit.Parent().Parent()};
  const std::string text = callTextOf(run, programNo, taskNo, given.Expression);
  xml::Node unitCondition = unit.FirstChildByName(kCondition);
  if (given.IsNo) {
    if (!unitCondition)
      unit.AppendChild(kCondition).AddAttribute(kVal, kUnitConditionNo);
    else
      unitCondition.SetAttribute(kVal, kUnitConditionNo);
    return;
  }
  if (!unitCondition) {
    const int number = findOrAppend(target, text, true);
    unit.AppendChild(kCondition).AddAttribute(kVal, conditionReference(number));
    return;
  }
  const std::string_view current = unitCondition.Attribute(kVal);
  // A plain Yes or No holds no expression to combine with, so the new reference takes its place
  // even without `replace`.
  if (current == kUnitConditionYes || current == kUnitConditionNo) {
    unitCondition.SetAttribute(kVal, conditionReference(findOrAppend(target, text, true)));
    return;
  }
  if (replace) {
    unitCondition.SetAttribute(kVal, conditionReference(given.Expression));
    return;
  }
  // abs undoes the minus of conditionReference, so -5 means expression 5.
  const int number = combineWithExpression(target, std::abs(ParseInt32(current)), text, true);
  if (number != 0) unitCondition.SetAttribute(kVal, conditionReference(number));
}

void AddConditionToControl(ConversionRun& run, int programNo, int taskNo, xml::Node control,
                           bool replace, xml::Node condition) {
  if (!control || !condition) return;
  addConditionToControl(run, programNo, taskNo, control, replace, condition);
}

// If the run's list has this control, its detail controls get the same condition; a control not on
// the list gets it alone. The first matching entry ends the search.
void AddConditionToControls(ConversionRun& run, int programNo, int taskNo, xml::Node control,
                            bool replace, xml::Node condition) {
  for (const TCtrl& ctrl : run.ControlNames.Ctrls(programNo, taskNo)) {
    if (ctrl.Control != control) continue;
    AddConditionToControl(run, programNo, taskNo, control, replace, condition);
    for (const TCtrl_Details& details : ctrl.Details)
      AddConditionToControl(run, programNo, taskNo, details.Control, replace, condition);
    return;
  }
  AddConditionToControl(run, programNo, taskNo, control, replace, condition);
}

// `node` must lie two levels below the element that holds the expressions. The walk counts all
// expressions but matches only marked ones, by exact text; 0 means not found.
int FindExpressionBySyntax(xml::Node node, std::string_view text) {
  xml::Node expressions = node.Parent().Parent().FirstChildByName(kExpressions);
  int position = 0;
  for (xml::Node expression = expressions.FirstChild(); expression;
       expression = expression.NextSibling()) {
    ++position;
    if (expression.Mark() == kAddedExpressionMark && ChildVal(expression, kExpSyntax) == text)
      return position;
  }
  return 0;
}

}  // namespace tavelin
