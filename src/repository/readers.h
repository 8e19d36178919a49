// The readers that fill the repository from the project's XML files.
//
// The driver calls them in this order:
//   run.Repo.StartRun()                       once, when a run starts (program number 1,
//                                             the Main Program's variable total 0)
//   run.Repo.InitModels(); ReadModels(run, list)
//       for the first child of every ModelsRepository child of Models.xml's root
//       (in export mode: the export's Models element); Models is sized by the reader
//   ReadDataSources(run, list)
//       for the first child of every DataSourceRepository child of DataSources.xml's root
//       (in export mode: the export's DataObjects element); it empties the tables itself
//   per program file:
//     run.Repo.InitPrograms(); run.TaskWorkList.clear();
//     for each child C of ProgramsRepository: ReadProgramElement(run, C); BuildExpressionIndex(run)
//     run.Repo.SetProgramArrays()
//   in export mode, when the export's Programs element starts: run.Repo.InitPrograms() and
//   run.Repo.Reading.ProgramNo = 1; then per Task child of it:
//     run.Repo.InitPrograms(); run.TaskWorkList.clear(); ReadTask(run, task);
//     run.Repo.Reading.ProgramNo += 1
//   (InitPrograms leaves the task counter at -1, so the next ReadTask reads a main task.)
//
// Malformed input never crashes a reader; missing elements and attributes give empty
// texts and zeros. A task tree nested deeper than the repository's nesting levels throws
// std::runtime_error naming the program and the depth.
#pragma once

#include "xml/document.h"

namespace tavelin {

struct ConversionRun;

// --- Models.xml: every child of the models list is one model. Stops between models when
// run.RunAborted is set. Models ends with the last model read.
void ReadModels(ConversionRun& run, xml::Node modelsList);

// --- DataSources.xml: every DataObject child of the list is one data source.
void ReadDataSources(ConversionRun& run, xml::Node dataSourceList);

// --- Program files.
// Reads the Task children of one ProgramsRepository child; the program number grows by one
// for every child of the element, Task or not.
void ReadProgramElement(ConversionRun& run, xml::Node programsElement);
// Reads one main task (Reading.TaskNo must be -1) or sub-task and, recursively, its
// sub-tasks, appending one work item per task to run.TaskWorkList.
void ReadTask(ConversionRun& run, xml::Node taskElement);

// The parts of a task, called by ReadTask for the task being read.
void ReadResource(ConversionRun& run, xml::Node resource);
void ReadTaskLogic(ConversionRun& run, xml::Node taskLogic);
void ReadTaskForms(ConversionRun& run, xml::Node taskForms);

}  // namespace tavelin
