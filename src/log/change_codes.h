// The change codes of the log's catalogue. Stored files and exports carry the numbers, so a
// code never changes its number.
#pragma once

namespace tavelin {

enum LogChangeCode : int {
  kUndefinedError = 1,
  kTooComplexToConvert = 2,
  kNewControlName = 3,
  kChangedControlName = 4,
  kLevelChangedToMainLevel = 5,
  kUnreachableOperationRemoved = 6,
  kGlobalZoomEventCreated = 7,
  kNeverTrueOperationRemoved = 8,
  kOperationsBeforeFirstControlConverted = 9,
  kNewHandlerCreated = 10,
  kOperationRemoved = 11,
  kMovedToRecordPrefix = 12,
  kMovedToControlPrefix = 13,
  kMovedToControlSuffix = 14,
  kTaskWithoutControls = 15,
  kEmptyLogicUnitRemoved = 16,
  kVariableOnSeveralForms = 17,
  kSelectProgramKeptBesideZoom = 18,
  kSelectProgramRemovedForZoom = 19,
  kDuplicateControlName = 20,
  kNewGenericControlName = 21,
  // An entry taken back before the log is shown (an empty generated handler's name).
  kWithdrawnEntry = 999,
};

constexpr int kFirstChangeCode = kUndefinedError;
constexpr int kLastChangeCode = kNewGenericControlName;

}  // namespace tavelin
