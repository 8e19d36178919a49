// The conversion rules that the user sets, with their defaults, and the options of one run
// that are not stored.
#pragma once

#include <cstdint>
#include <string>

#include "base/file_probe.h"

namespace tavelin {

enum CombineInto { kCombineForward = 0, kCombineBackward = 1, kCombineBoth = 2 };
enum VerifyErrorInto { kVerifyRevert = 0, kVerifyError = 1 };
enum EmptyFormsInto {
  kEmptyFormsTaskPrefix = 0,
  kEmptyFormsNewLogicUnit = 1,
  kEmptyFormsIgnore = 2
};
enum SortHandlers { kSortGroupByControlName = 0, kSortGroupEventsTogether = 1 };

// List settings hold the selected item index; -1 means no item is selected.
struct ConversionSettings {
  std::string ImportFileName;
  std::string GlobalZoomEventName = "gZoom";
  bool AddNextFieldToZoomAfter = true;
  bool AddNextFieldToZoomBefore = false;
  int ZoomHandlerPropagate = 0;
  int ConvertCombineInto = kCombineBoth;
  int ConvertVerifyErrorInto = kVerifyRevert;
  bool FixBlankControlNames = true;
  bool RemoveNonExecutedOperations = false;
  bool ChangeTheProgramsLastUpdateDate = true;
  int SortEventHandlers = kSortGroupByControlName;
  bool DeleteEmptyHandlers = false;
  int ConvertEmptyForms = kEmptyFormsTaskPrefix;
};

// The run page's options: not stored between starts.
struct RunOptions {
  bool ConvertToDestinationFolder = true;  // cbConvertToDestinationFolder
  std::string DestinationProjectName;      // editDestinationProjectName
  std::string DestinationFolder;           // DestinationFolder
  bool ProgramsConvertRange = false;       // cbProgramsConvertRange
  std::string RangeFrom;                   // edtProgramConvertRangeFrom
  std::string RangeTo;                     // edtProgramConvertRangeTo
  // Runs every check and pass but writes nothing: no settings, no destination, no files.
  bool DryRun = false;
  // Program files up to this size are read ahead and saved behind on worker threads while
  // other programs are converted; larger ones on the spot, so that a large program's tree is
  // never held beside another large one.
  std::uintmax_t OverlapFileBytes = std::uintmax_t{16} << 20;
  // Program files larger than this are passed over, named with their size.
  std::uintmax_t MaxFileBytes = kDefaultMaxFileBytes;
};

}  // namespace tavelin
