/*
 * Holds the ordered table of conversion passes and runs it over a program. RunConversionPasses
 * goes through the table from top to bottom, drops the passes whose condition says no, and gives
 * the others to RunConversionPass, which calls a pass either once per task work item or once on
 * the document root. Conditions are asked right before their pass, so they see what earlier passes
 * did to the run. The MovedOperations record stays enabled across the whole sequence and is ended
 * on every way out of it, errors included.
 */
#include "pipeline/pass_table.h"

#include "conversion/record_main.h"
#include "refinements/blank_remarks_in_handlers.h"
#include "refinements/collect_recompute_references.h"
#include "refinements/conditioned_blocks_around_selects.h"
#include "refinements/else_blocks_to_if_blocks.h"
#include "refinements/empty_forms.h"
#include "refinements/empty_handlers.h"
#include "refinements/end_block_numbering.h"
#include "refinements/flow_numbering.h"
#include "refinements/handler_block_to_condition.h"
#include "refinements/handler_copies.h"
#include "refinements/handler_sorting.h"
#include "refinements/last_update_date.h"
#include "refinements/level_to_main_level.h"
#include "refinements/link_ends.h"
#include "refinements/mark_control_selects.h"
#include "refinements/name_blank_controls.h"
#include "refinements/needless_blocks.h"
#include "refinements/recompute_update.h"
#include "refinements/record_main_cleanup.h"
#include "refinements/remark_runs_before_selects.h"
#include "refinements/remove_never_executed.h"
#include "refinements/report_duplicate_control_names.h"
#include "refinements/report_variables_on_several_forms.h"
#include "refinements/select_program_vs_zoom.h"
#include "refinements/tabbing_order.h"
#include "refinements/withdraw_unused_generated_names.h"

namespace tavelin {

namespace {

// Asked anew for each pass that uses it, so a pass is skipped only if nothing has marked the
// program as changed by then.
bool programChanged(const ConversionRun& run) {
  return run.ProgramChanged;
}
bool removeNonExecuted(const ConversionRun& run) {
  return run.Settings.RemoveNonExecutedOperations;
}
bool fixBlankControlNames(const ConversionRun& run) {
  return run.Settings.FixBlankControlNames;
}
// The opposite of fixBlankControlNames: pass 6 runs with the setting on, pass 25 with it off. Pass
// 5 names blank controls in both cases, and pass 25 then takes back the names that no handler
// uses.
bool keepBlankControlNames(const ConversionRun& run) {
  return !run.Settings.FixBlankControlNames;
}
// Both must hold: an unchanged program keeps its date even with the setting on.
bool changeLastUpdateDate(const ConversionRun& run) {
  return run.ProgramChanged && run.Settings.ChangeTheProgramsLastUpdateDate;
}

// Value for HonoursSkipMark: the pass leaves out items whose logic node carries kSkipMark.
constexpr bool kSkip = true;
// The pass also visits marked items. For pass 27 the value has no effect, since a pass on the
// document root never reaches the item loop.
constexpr bool kNoSkip = false;

// Reading this table top to bottom is reading the order of the conversion.
const PassEntry kPasses[] = {
    {1, "Log duplicate control names on a form", nullptr, kNoSkip, ReportDuplicateControlNames},
    {2, "Collect the recompute information", nullptr, kSkip, CollectRecomputeReferences},
    {3, "Remove operations whose condition is No or 'FALSE'LOG", removeNonExecuted, kSkip,
     RemoveNeverExecutedOperations},
    {4, "Mark the Record Main selects bound to a control", nullptr, kSkip, MarkControlSelects},
    {5, "Name controls with a blank control name", nullptr, kSkip, NameBlankControls},
    {6, "Log controls whose variable is on several forms", fixBlankControlNames, kSkip,
     ReportVariablesOnSeveralForms},
    {7, "Rewrite remark types", nullptr, kSkip, RewriteRemarkRunTypes},
    {8, "Turn Else blocks into If blocks", nullptr, kSkip, ElseBlocksToIfBlocks},
    {9, "Prepare conditioned blocks around control selects", nullptr, kSkip,
     PrepareConditionedBlocks},
    {10, "Move the operations of tasks without controls", nullptr, kSkip,
     MoveOperationsOfEmptyForms},
    {11, "Record Main conversion", nullptr, kSkip, RecordMainConversionPass},
    {12, "Change Level() into MainLevel()", nullptr, kNoSkip, ChangeLevelToMainLevel},
    {13, "Remove blank remarks at the edges of generated handlers", nullptr, kSkip,
     RemoveBlankRemarksInHandlers},
    {14, "Sort the event handlers", programChanged, kSkip, SortTaskHandlers},
    {15, "Remove needless blocks", nullptr, kSkip, RemoveNeedlessBlocks},
    {16, "Clear the Record Main", nullptr, kSkip, ClearRecordMain},
    {17, "Delete empty handlers", nullptr, kSkip, DeleteEmptyHandlers},
    {18, "Turn a handler-wide block into the handler's condition", nullptr, kSkip,
     MoveHandlerBlockToCondition},
    {19, "Number the end-of-block segments", programChanged, kSkip, NumberEndBlocks},
    {20, "Copy handlers to the same variable's controls on other forms", programChanged, kSkip,
     CopyHandlersToFurtherForms},
    {21, "Recompute references", programChanged, kSkip, UpdateRecomputeReferences},
    {22, "Renumber the flow identifiers", programChanged, kSkip, RenumberFlowIdentifiers},
    {23, "Set the link sort type", nullptr, kSkip, SetLinkSortTypes},
    {24, "Set the tabbing order of forms", nullptr, kSkip, SetFormTabbingOrder},
    {25, "Undo generated control names that no handler uses", keepBlankControlNames, kSkip,
     WithdrawUnusedGeneratedNames},
    {26, "Settle Zoom handlers against Select Program", nullptr, kSkip,
     SettleSelectProgramAgainstZoom},
    {27, "Change the program's last update date", changeLastUpdateDate, kNoSkip, nullptr, true,
     ChangeProgramLastUpdateDate},
};

}  // namespace

// The order of the span is the order of execution, and it refers to the static table, so it stays
// valid after the call.
std::span<const PassEntry> ConversionPasses() {
  return kPasses;
}

namespace {

// Called once before the first pass and once after each pass that ran; a pass left out by its
// condition sends no progress. The observer is optional.
void pump(ConversionRun& run) {
  if (run.Observer) run.Observer->Progress(run.ProgressPosition, -1, run.Repo.Reading.ProgramNo);
}

}  // namespace

// Runs the pass without asking its RunsWhen condition; that is left to the caller, as
// RunConversionPasses does.
void RunConversionPass(ConversionRun& run, const PassEntry& pass, xml::Node documentRoot) {
  // An entry for the root may have no OnItem function, as pass 27 shows, so it has to return
  // before the loop.
  if (pass.RunsOnDocumentRoot) {
    pass.OnRoot(run, documentRoot);
    return;
  }
  // The size is read again on every round, so an item appended to the list by a pass would be
  // visited in the same pass.
  for (std::size_t i = 0; i < run.TaskWorkList.size(); ++i) {
    TaskWorkItem& item = run.TaskWorkList[i];
    if (!item.TaskLogic) continue;
    // The mark is looked up for each pass, so one set by an earlier pass keeps the item out of all
    // later passes that honour it.
    if (pass.HonoursSkipMark && item.TaskLogic.Mark() == kSkipMark) continue;
    // Set before the call, so code that is given only the run can tell which program, task and
    // item is being worked on.
    run.CurrentProgramNumber = item.ProgramNo;
    run.CurrentTaskNumber = item.TaskNo;
    run.CurrentItem = i;
    pass.OnItem(run, item);
  }
  // An exception from OnItem skips this reset, and CurrentItem then still points at the item that
  // failed.
  run.CurrentItem = ConversionRun::kNoItem;
}

// The Record Main conversion may move operations into handlers, for the clean-up that follows
// it to delete their lines. Whatever the clean-up did not reach, an error included, gets its
// operations back. The blocks are read for the scheme of their ends before any pass moves a
// line.
void RunConversionPasses(ConversionRun& run, xml::Node documentRoot) {
  // Stands before Enable and outside the try block: if it throws, no moved operations have been
  // recorded yet and there is nothing to end.
  FollowTheStoredBlockEnds(run);
  run.MovedOperations.Enable(true);
  try {
    pump(run);
    for (const PassEntry& pass : ConversionPasses()) {
      // Asked twice to stop: the program is left before the next pass, unsaved.
      if (run.StopRequests() >= 2) throw RunInterrupted();
      // With RemoveNonExecutedOperations off, pass 3 stops here and the observer sees number 4
      // follow 2.
      if (pass.RunsWhen && !pass.RunsWhen(run)) continue;
      if (run.Observer) run.Observer->PassStarted(pass.Number, pass.Name);
      RunConversionPass(run, pass, documentRoot);
      pump(run);
    }
  } catch (...) {
    // Reached for an interruption as well as for an error. Rethrowing keeps the exception's type,
    // so the caller can still tell RunInterrupted from a failure.
    run.MovedOperations.End();
    throw;
  }
  run.MovedOperations.End();
}

}  // namespace tavelin
