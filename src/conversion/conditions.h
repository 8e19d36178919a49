// Conditions that moved operations take along: combining a Record Main condition into a
// handler's condition or a control's parking condition, through the task's expressions.
#pragma once

#include <string_view>

#include "conversion/run.h"
#include "xml/document.h"

namespace tavelin {

// Combines `condition` (a Condition element of a Record Main operation: `Exp`, `val`) into the
// Condition of the logic unit `unit`. With `replace`, an expression condition of the unit
// is replaced instead of And-combined.
void AddConditionToOperation(ConversionRun& run, int programNo, int taskNo, xml::Node unit,
                             bool replace, xml::Node condition);

// The same for the AllowParking property of a `Control` element; a control without a
// PropertyList is left unchanged.
void AddConditionToControl(ConversionRun& run, int programNo, int taskNo, xml::Node control,
                           bool replace, xml::Node condition);

// AddConditionToControl on the control and, when it heads an entry of the task's multi-form
// control list, on that entry's controls of the further forms.
void AddConditionToControls(ConversionRun& run, int programNo, int taskNo, xml::Node control,
                            bool replace, xml::Node condition);

// The 1-based position of the first expression written by this run (mark 944) whose
// ExpSyntax equals `text`; `node` is two levels below the Task (a logic unit, or a
// control's parent). 0 when there is none.
int FindExpressionBySyntax(xml::Node node, std::string_view text);

}  // namespace tavelin
