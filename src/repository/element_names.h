// The names of the elements and attributes of an Orvanta project's files that more than one
// part of the program reads or writes. Names that only one file uses are kept there.
#pragma once

#include <string_view>

namespace tavelin {

// --- Attributes.
inline constexpr std::string_view kVal = "val";
inline constexpr std::string_view kId = "id";

// --- Elements of a program.
inline constexpr std::string_view kTask = "Task";
inline constexpr std::string_view kLogicUnit = "LogicUnit";
inline constexpr std::string_view kLogicLines = "LogicLines";
inline constexpr std::string_view kLogicLine = "LogicLine";
inline constexpr std::string_view kLevel = "Level";
inline constexpr std::string_view kType = "Type";
inline constexpr std::string_view kCondition = "Condition";
inline constexpr std::string_view kText = "Text";
inline constexpr std::string_view kDirection = "Direction";
inline constexpr std::string_view kModifier = "Modifier";
inline constexpr std::string_view kFieldId = "FieldID";
inline constexpr std::string_view kControlName = "ControlName";
inline constexpr std::string_view kPropertyList = "PropertyList";
inline constexpr std::string_view kEventType = "EventType";

// --- Expressions.
inline constexpr std::string_view kExpressions = "Expressions";
inline constexpr std::string_view kExpression = "Expression";
inline constexpr std::string_view kExp = "Exp";
inline constexpr std::string_view kExpSyntax = "ExpSyntax";

}  // namespace tavelin
