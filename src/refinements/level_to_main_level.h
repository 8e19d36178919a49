// Rewrites comparisons of Level(n) with 'RM' into MainLevel(n): once the Record Main is gone,
// expressions must ask for the main level instead.
#pragma once

#include <string>

#include "conversion/run.h"

namespace tavelin {

// Rewrites the expressions of the item's task (the parent of its TaskLogic). Runs also on
// tasks that carry the skip mark.
void ChangeLevelToMainLevel(ConversionRun& run, TaskWorkItem& item);

// The rewrite of one expression text; the text unchanged when nothing matches.
std::string ReplaceLevelComparisons(const std::string& expressionText);

}  // namespace tavelin
