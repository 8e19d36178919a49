// What the readers may touch while they fill the repository from a project's files.
#pragma once

#include <vector>

#include "repository/tables.h"
#include "xml/document.h"

namespace tavelin {

// One task of the program being read, in reader order: the unit of work of the conversion
// passes.
struct TaskWorkItem {
  int ProgramNo = 0;
  int TaskNo = 0;
  xml::Node TaskLogic;  // nothing when the task has no TaskLogic element
};

// The repository the readers fill and the work list they extend, and two flags of the run
// they only read. Cheap to make: a run hands one out for each reading.
struct ReadingContext {
  Repository& Repo;
  std::vector<TaskWorkItem>& TaskWorkList;
  // An export file names models and data sources by their place in it, not by component.
  bool ExportMode = false;
  // A failure elsewhere in the run: long readings stop between records.
  const bool& RunAborted;
};

}  // namespace tavelin
