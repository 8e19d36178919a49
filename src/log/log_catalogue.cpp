// The change catalogue: one fixed message per change code.
#include "log/log_entries.h"

namespace tavelin {

// A message is found by its position, not by its Code field, so the row for code n must stand at
// index n and row 0 fills the gap before code 1. A new code needs its row at the end, a larger
// array size here and in the header, and a higher kLastChangeCode.
const TLogMessage LogMessages[22] = {
    {0, ""},
    {1, "Undefined Error."},
    {2, "Too complex to convert"},
    {3, "New Control name"},
    {4, "Changed Control name"},
    {5, "Level() function has been changed to MainLevel()"},
    {6, "Unreachable operation was removed"},
    {7, "A Global Zoom event has been created in the Main Program"},
    {8, "Operation with Condition = NO or 'FALSE'LOG, has been removed"},
    {9, "Operations before the first Control have been converted"},
    {10, "New Handler created"},
    {11, "Operation has been removed"},
    {12, "Operation has been moved to Record Prefix"},
    {13, "Operation has been moved to Control Prefix"},
    {14, "Operation has been moved to Control Suffix"},
    {15, "The task has no controls on the form - all operations were moved"},
    {16, "Empty Logic unit has been removed"},
    {17, "Data variable appears on multiple forms"},
    {18,
     "Control has both select program and Zoom logic with condition defined. The select program "
     "was not removed"},
    {19,
     "Select Program property was removed from the Control since the control has also Zoom logic"},
    {20, "Duplicate Control Name found"},
    {21, "New Generic Control Name"},
};

// Codes such as 0 and 999 fail the range check before the array is read. The returned view refers
// to a string literal and so stays valid for the whole run.
std::string_view CatalogueMessage(int code) {
  if (code < kFirstChangeCode || code > kLastChangeCode) return {};
  return LogMessages[code].Message;
}

}  // namespace tavelin
