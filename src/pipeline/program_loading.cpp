/*
 * Fills the run's repository tables from XML, either from a project's separate files or from one
 * export file. For separate files, LoadProjectWideTables comes first, since it starts the run's
 * repository; each program is then bracketed by StartProgram, which empties the previous one's
 * state, and FinishReadingProgram. ReadAndConvertExport does its own setup and converts each task
 * as soon as it is read. The document loaders report a file they cannot read or parse and return
 * null.
 */
#include "pipeline/program_loading.h"

#include "conversion/file_version.h"
#include "conversion/global_zoom_event.h"
#include "conversion/record_main.h"
#include "repository/expression_index.h"
#include "repository/readers.h"
#include "shell/message_texts.h"

namespace tavelin {

namespace {

// Does nothing without an Observer, so the readers can call it unconditionally.
void pump(ConversionRun& run) {
  if (run.Observer) run.Observer->Progress(run.ProgressPosition, -1, run.Repo.Reading.ProgramNo);
}

void showInvalid(ConversionRun& run, const std::filesystem::path& path,
                 const xml::ParseError& error) {
  // The box names the file only; the line and the parser's reason are for the command line.
  run.Report(RunMessage(messages::kXmlStructureInvalid, path.string(), error.Reason(),
                        RunMessage::Box::ErrorDashPath, error.Line()));
}

std::unique_ptr<xml::Document> loadOrReport(ConversionRun& run, const std::filesystem::path& path) {
  try {
    // Thrown rather than returned, so that a refused link is reported by the same handler as a
    // failed read, and before Load opens the file.
    if (std::optional<xml::ReadError> refused = RefusedProjectFile(run, path)) throw *refused;
    return xml::Document::Load(path, run.Options.MaxFileBytes);
  } catch (const xml::ReadError& error) {
    // ReadError is a kind of ParseError, so its handler has to stand first; otherwise an
    // unreadable file would be shown as invalid XML.
    ReportUnreadableFile(run, error);
    return nullptr;
  } catch (const xml::ParseError& error) {
    showInvalid(run, path, error);
    return nullptr;
  }
}

// Hands the first child of every `repositoryName` child of the root to `read`.
void readRepositoryFile(ConversionRun& run, const std::filesystem::path& path,
                        std::string_view repositoryName,
                        void (*read)(const ReadingContext&, xml::Node)) {
  // Without it, controls are named and handlers ordered without what it holds: the run goes on,
  // but not without a word.
  if (!std::filesystem::exists(path)) {
    run.Report(RunMessage(messages::kProjectWideFileMissing, path.string()));
    return;
  }
  std::unique_ptr<xml::Document> doc = loadOrReport(run, path);
  // The failure has already been reported; the caller goes on to its next file.
  if (!doc) return;
  for (xml::Node child = doc->Root().FirstChild(); child; child = child.NextSibling()) {
    if (child.Name() != repositoryName) continue;
    read(run.ReaderContext(), child.FirstChild());
    pump(run);
  }
}

}  // namespace

bool LoadProjectWideTables(ConversionRun& run) {
  run.Repo.StartRun();
  run.Repo.InitModels();
  readRepositoryFile(run, run.SourceFolder / "Models.xml", "ModelsRepository", ReadModels);
  readRepositoryFile(run, run.SourceFolder / "DataSources.xml", "DataSourceRepository",
                     ReadDataSources);
  // A missing or unreadable file does not make this false by itself; RunAborted alone decides.
  return !run.RunAborted;
}

std::unique_ptr<xml::Document> LoadOutline(ConversionRun& run) {
  std::filesystem::path path = run.SourceFolder / "Progs.xml";
  // A missing outline gives null without a report from here, while one that is present but fails
  // to load is reported by loadOrReport.
  if (!std::filesystem::exists(path)) return nullptr;
  return loadOrReport(run, path);
}

std::unique_ptr<xml::Document> LoadProgramDocument(ConversionRun& run,
                                                   const std::filesystem::path& path) {
  return loadOrReport(run, path);
}

std::optional<xml::ReadError> RefusedProjectFile(const ConversionRun& run,
                                                 const std::filesystem::path& path) {
  if (!LinkLeadsOutOf(path, run.SourceFolder)) return std::nullopt;
  std::error_code error;
  // The target only serves the message: if it cannot be read, the path comes back empty and the
  // file is refused all the same.
  const std::filesystem::path target = std::filesystem::read_symlink(path, error);
  return xml::ReadError(path.string(),
                        "File is a link leading out of the project:", target.string());
}

void ReportUnreadableFile(ConversionRun& run, const xml::ReadError& error) {
  // The path and the system's words are shown as they are.
  run.Report(RunMessage(error.Message(), error.File(), error.Detail(),
                        RunMessage::Box::ErrorDashPathAndReason));
}

// For a ParseError caught outside loadOrReport, such as one thrown by ProgramPrefetch::Take, so
// that it is shown in the same way.
void ReportInvalidProgramFile(ConversionRun& run, const std::filesystem::path& path,
                              const xml::ParseError& error) {
  showInvalid(run, path, error);
}

std::string UnreadProgramReason(const xml::ParseError& error) {
  if (dynamic_cast<const xml::ReadError*>(&error)) return error.Reason();
  return "XML structure invalid, line " + std::to_string(error.Line()) + ": " + error.Reason();
}

// programCount must not be negative. A count of 12 gives 13 entries, 0 to 12, so that program
// numbers starting at 1 can serve as indexes.
void StartProgram(ConversionRun& run, int programCount) {
  run.Repo.InitPrograms();
  // InitPrograms left every entry empty.
  run.Repo.Programs.resize(static_cast<std::size_t>(programCount) + 1);
  run.TaskWorkList.clear();
  run.Recompute = RecomputeList{};
  run.Repo.Expression_Ids.clear();
  run.ConversionLog.clear();
  run.ControlNames.Clear();
  run.NewHandlerEntries.Clear();
  run.MovedLines.Clear();
  run.ZoomControls.Clear();
  run.MovedOperations.Clear();
  run.GlobalZoomEventName = GlobalZoomEventNameFromSetting(run.Settings.GlobalZoomEventName);
}

// Returns an empty node when the repository has no children. RunAborted is tested after the
// observer has been called, so an abort raised there stops the loop before the next child, and the
// child just read is still the one returned.
xml::Node ReadProgramElements(ConversionRun& run, xml::Node programsRepository) {
  xml::Node last;
  for (xml::Node child = programsRepository.FirstChild(); child; child = child.NextSibling()) {
    ReadProgramElement(run.ReaderContext(), child);
    BuildExpressionIndex(run.ReaderContext());
    last = child;
    ++run.ProgressPosition;
    pump(run);
    if (run.RunAborted) break;
  }
  return last;
}

void FinishReadingProgram(ConversionRun& run) {
  run.Repo.SetProgramArrays();
  // Cleared last, so that a mark set while reading does not count as a change to the program.
  run.ProgramChanged = false;
}

namespace {

constexpr int kExportPumpInterval = 10;

void readExportTask(ConversionRun& run, xml::Node task) {
  run.Repo.Programs.emplace_back();
  run.Repo.Reading.TaskNo = -1;
  run.Repo.InitPrograms();
  // Emptied before the read, so that the loop below meets this task's items and none left from the
  // task before.
  run.TaskWorkList.clear();
  ReadTask(run.ReaderContext(), task);
  for (TaskWorkItem& item : run.TaskWorkList) {
    run.CurrentProgramNumber = item.ProgramNo;
    run.CurrentTaskNumber = item.TaskNo;
    if (item.TaskLogic) RecordMainConversionPass(run, item);
  }
  run.TaskWorkList.clear();
  run.Repo.Reading.ProgramNo += 1;
  // The number is raised before this test, so the observer is called when the new number is a
  // multiple of ten, such as 10 or 20.
  if (run.Repo.Reading.ProgramNo % kExportPumpInterval == 0) pump(run);
}

// Each step ignores its own errors, as the export reader did.
template <typename Step>
void guarded(Step step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

}  // namespace

void ReadAndConvertExport(ConversionRun& run, xml::Node root) {
  run.Repo.StartRun();
  run.StartFileVersion(ReadFileVersion(root));
  // Elements are handled when complete, in document order: children before parents.
  std::vector<std::pair<xml::Node, bool>> stack{{root, false}};
  // The interruption is thrown outside guarded, which would otherwise swallow it if it derives
  // from std::exception.
  while (!stack.empty() && !run.RunAborted) {
    // Asked twice to stop: the export file is left as it was.
    if (run.StopRequests() >= 2) throw RunInterrupted();
    // Plain variables rather than a structured binding: lambdas below capture `node`.
    const xml::Node node = stack.back().first;
    const bool childrenDone = stack.back().second;
    stack.pop_back();
    std::string_view name = node.Name();
    std::string_view parent = node.Parent().Name();
    if (!childrenDone) {
      // Prepared on the first visit, because the tasks below are handled before this element comes
      // up again.
      if (name == "Programs" && parent == "ProgramsRepository") {
        guarded([&] {
          run.Repo.InitPrograms();
          run.Repo.Reading.ProgramNo = 1;
          run.Repo.Reading.TaskNo = -1;
          run.Repo.Programs.clear();
          run.Repo.Programs.resize(1);
        });
      }
      // Models, data objects and tasks are read whole; nothing below them is visited.
      bool readWhole =
          name == "Models" || name == "DataObjects" || (name == "Task" && parent == "Programs");
      // Goes back under its children with the flag set, so it surfaces again once they are all
      // done. An element read whole gets no children pushed and is therefore handled on the next
      // turn.
      stack.emplace_back(node, true);
      if (readWhole) continue;
      std::vector<xml::Node> children;
      for (xml::Node c = node.FirstChild(); c; c = c.NextSibling()) children.push_back(c);
      // Pushed in reverse because the stack returns the last one first: for children B and C, C is
      // pushed before B, and B is handled first.
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, false);
      continue;
    }
    if (name == "Models") {
      guarded([&] {
        run.Repo.InitModels();
        ReadModels(run.ReaderContext(), node);
        pump(run);
      });
    } else if (name == "DataObjects") {
      guarded([&] { ReadDataSources(run.ReaderContext(), node); });
    } else if (name == "Programs" && parent == "ProgramsRepository") {
      // Second visit: every task below has been read by now, so the arrays are set over the full
      // list.
      guarded([&] { run.Repo.SetProgramArrays(); });
    } else if (name == "Task" && parent == "Programs") {
      guarded([&] { readExportTask(run, node); });
    }
  }
}

}  // namespace tavelin
