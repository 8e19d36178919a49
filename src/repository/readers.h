// The readers that fill the repository from the project's XML files.
//
// Each takes the reading context of the run (repo, its work list, two flags). The driver
// calls them in this order:
//   repo.StartRun()                     once, when a run starts (program number 1, the Main
//                                       Program's variable total 0)
//   repo.InitModels(); ReadModels(context, list)
//       for the first child of every ModelsRepository child of Models.xml's root
//       (in export mode: the export's Models element); Models is sized by the reader
//   ReadDataSources(context, list)
//       for the first child of every DataSourceRepository child of DataSources.xml's root
//       (in export mode: the export's DataObjects element); it empties the tables itself
//   per program file:
//     repo.InitPrograms(); workList.clear();
//     for each child C of ProgramsRepository: ReadProgramElement(context, C);
//     BuildExpressionIndex(context); repo.SetProgramArrays()
//   in export mode, when the export's Programs element starts: repo.InitPrograms() and
//   repo.Reading.ProgramNo = 1; then per Task child of it:
//     repo.InitPrograms(); workList.clear(); ReadTask(context, task);
//     repo.Reading.ProgramNo += 1
//   (InitPrograms leaves the task counter at -1, so the next ReadTask reads a main task.)
//
// Malformed input never crashes a reader; missing elements and attributes give empty
// texts and zeros. A task tree nested deeper than the repository's nesting levels throws
// std::runtime_error naming the program and the depth.
#pragma once

#include "xml/document.h"

namespace tavelin {

struct ReadingContext;

// --- Models.xml: every child of the models list is one model. Stops between models when
// context.RunAborted is set. Models ends with the last model read.
void ReadModels(const ReadingContext& context, xml::Node modelsList);

// --- DataSources.xml: every DataObject child of the list is one data source.
void ReadDataSources(const ReadingContext& context, xml::Node dataSourceList);

// --- Program files.
// Reads the Task children of one ProgramsRepository child; the program number grows by one
// for every child of the element, Task or not.
void ReadProgramElement(const ReadingContext& context, xml::Node programsElement);
// Reads one main task (Reading.TaskNo must be -1) or sub-task and, recursively, its
// sub-tasks, appending one work item per task to context.TaskWorkList.
void ReadTask(const ReadingContext& context, xml::Node taskElement);

// The parts of a task, called by ReadTask for the task being read.
void ReadResource(const ReadingContext& context, xml::Node resource);
void ReadTaskLogic(const ReadingContext& context, xml::Node taskLogic);
void ReadTaskForms(const ReadingContext& context, xml::Node taskForms);

}  // namespace tavelin
