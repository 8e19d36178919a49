// Stamps a converted program with the date and time of its conversion.
#pragma once

#include <chrono>

#include "conversion/run.h"

namespace tavelin {

// Pass 27, once per program on its document element: sets _date and _time of the main
// task's Header/LastModified from run.Clock, and its texts `date` (in the order of the
// date it replaces: "2025/10/24" or "24/11/2025") and `time` ("16:32:50") to the same
// moment, unless the date is missing or says the file was never saved ("00/00/0000"). The
// driver runs it only when the program has changed and the setting
// ChangeTheProgramsLastUpdateDate is checked.
void ChangeProgramLastUpdateDate(ConversionRun& run, xml::Node documentRoot);

// The program's date and time numbers of a local moment.
struct ProgramDateTime {
  long Date = 0;  // days from 1 January of year 1 (day 1) to the date
  long Time = 0;  // seconds since midnight
};
ProgramDateTime ToProgramDateTime(std::chrono::system_clock::time_point moment);

}  // namespace tavelin
