// The expressions that this run wrote into a task (node mark 944), by their text, so that
// conditions of moved operations reuse an expression instead of writing the same one again
// without searching all of the task's expressions each time.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "xml/document.h"

namespace tavelin {

struct GeneratedExpressionIndex {
  struct TaskExpressions {
    xml::Node Expressions;  // the task's Expressions element when it was scanned
    std::unordered_map<std::string, int> NumberByText;  // the first expression of each text
    // The task's last expression element when it was counted, with the count and the
    // largest id up to it; still right while that element is the last one.
    xml::Node LastExpression;
    int Count = 0;
    int LastId = 0;
  };
  // Keyed by (program, task); program numbers are unique within a run.
  std::map<std::pair<int, int>, TaskExpressions> ByTask;
};

}  // namespace tavelin
