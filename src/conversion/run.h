// The state of one conversion run. Every pass receives it; nothing of a run lives in
// globals, so two runs in one process never see each other.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "conversion/control_name_lists.h"
#include "conversion/file_version.h"
#include "conversion/generated_expressions.h"
#include "conversion/moved_line_entries.h"
#include "conversion/moved_operations.h"
#include "conversion/new_handler_entry_index.h"
#include "conversion/recompute_list.h"
#include "conversion/zoom_control_index.h"
#include "log/log_entries.h"
#include "repository/reading_context.h"
#include "repository/tables.h"
#include "shell/run_clock.h"
#include "shell/run_observer.h"
#include "shell/settings.h"
#include "shell/stop_request.h"
#include "shell/translation.h"
#include "xml/document.h"

namespace tavelin {

constexpr int kSkipMark = 955;

// What ended a command or run before anything was converted: the untranslated text of the
// message or question, the path or name in question, and the system's reason where there is
// one.
struct RunStop {
  std::string Message;
  std::string Subject;
  std::string Reason;
};

// Thrown out of the passes when the run is asked a second time to stop: the program in hand
// is left as it was. Not a std::exception, so that no pass takes it for an error of its own.
struct RunInterrupted {};

// The status row of a program that an interrupted run did not finish or did not reach.
inline constexpr const char* kInterruptedStatus = "Not converted: run interrupted";

struct ConversionRun {
  ConversionSettings Settings;
  RunOptions Options;
  RunObserver* Observer = nullptr;
  // Where a front end asks the run to stop; none: the run is never asked.
  const StopRequest* Stop = nullptr;
  // Translates the messages shown to the user; none leaves them English.
  const Translator* Texts = nullptr;

  Repository Repo;

  // Locations of the run, set when the project descriptor is opened.
  std::filesystem::path SourceFolder;
  std::filesystem::path DestinationSourceFolder;

  // Run-wide flags.
  bool ExportMode = false;
  bool CombineForward = false;
  bool CombineBackward = false;
  bool RunAborted = false;
  // The run ended early because it was asked to stop; its log holds what was done.
  bool Interrupted = false;
  // Why the project could not be opened, when that aborted the run; empty otherwise.
  RunStop AbortCause;

  // The program being converted.
  bool ProgramChanged = false;
  // The version of its file (0 when the file names none), and how the file's blocks refer to
  // the lines that close them: as that version writes them, unless the file's own blocks
  // clearly say otherwise (the pass table decides that before the passes).
  int FileVersion = 0;
  BlockEndScheme BlockEnds = BlockEndScheme::TaskLineNumber;
  std::vector<TaskWorkItem> TaskWorkList;
  int CurrentProgramNumber = 0;
  int CurrentTaskNumber = 0;
  // The position in TaskWorkList of the item the passes are at, as the pass runner sets it;
  // kNoItem for a pass called on an item of its own.
  static constexpr std::size_t kNoItem = SIZE_MAX;
  std::size_t CurrentItem = kNoItem;
  int ProgressPosition = 0;  // the progress bar: one step per program element read

  std::string GlobalZoomEventName;
  int GlobalZoomEventNumber = 0;

  // The log.
  LogEntryList ConversionLog;
  // Grows by one program's entries at a time over a whole project: a deque grows without
  // moving what it holds, so the log is never held twice while it grows.
  LogEntryList RunLog;
  std::vector<TLogData_ViewBy> ProgramStatusList;
  RecentLogTexts LogTexts;  // shared by consecutive log entries

  // Per-program lists of the refinement passes.
  ControlNameLists ControlNames;           // TFixedControlName, TCtrl
  RecomputeList Recompute;                 // TRecompute
  NewHandlerEntryIndex NewHandlerEntries;  // withdrawal of empty generated handlers' entries
  MovedLineEntries MovedLines;             // withdrawal of moves into lines deleted later
  ZoomControlIndex ZoomControls;           // look-ups of the Select Program pass

  // Record Main operations that went into handlers whole, until the clean-up keeps them.
  MovedRecordMainOperations MovedOperations;

  // Expressions written by this run, by task and text (conditions of moved operations).
  GeneratedExpressionIndex GeneratedExpressions;

  // The files whose bytes the run changed, by their path in the source; in a dry run those it
  // would change. A destination project's file counts when it differs from its source.
  std::vector<std::filesystem::path> FilesChanged;
  // In a dry run, handed the text that each file of FilesChanged would get, as it is found.
  std::function<void(const std::filesystem::path& source, std::string_view text)> PreviewChange;

  // The clock of the last-update-date pass; tests set it.
  std::function<std::chrono::system_clock::time_point()> Clock = RunClockNow;

  // The file being converted is of `version`: its conventions are that version's.
  void StartFileVersion(int version) {
    FileVersion = version;
    BlockEnds = BlockEndSchemeOfVersion(version);
  }

  // How often the run was asked to stop: once, it ends after the program in hand; twice, within
  // it.
  int StopRequests() const { return Stop ? Stop->Count() : 0; }

  // Shows `message`, translating its text.
  void Report(RunMessage message) const {
    message.Translated = TranslateText(message.Text);
    if (Observer) Observer->Report(message);
  }
  std::string TranslateText(const std::string& text) const {
    return Texts ? Texts->TranslateText(text) : text;
  }

  // What the readers may touch, and where the log operations file their entries.
  ReadingContext ReaderContext() { return {Repo, TaskWorkList, ExportMode, RunAborted}; }
  LogWriter Log() {
    return {ConversionLog,        LogTexts,          Repo,
            CurrentProgramNumber, CurrentTaskNumber, GlobalZoomEventName};
  }
};

}  // namespace tavelin
