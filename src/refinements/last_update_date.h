// Stamps a converted program with the date and time of its conversion.
#pragma once

#include <chrono>

#include "conversion/run.h"

namespace tavelin {

// Pass 27, once per program on its document element: sets _date and _time of the main
// task's Header/LastModified from run.Clock. The driver runs it only when the program has
// changed and the setting ChangeTheProgramsLastUpdateDate is checked.
void ChangeProgramLastUpdateDate(ConversionRun& run, xml::Node documentRoot);

// The program's date and time numbers of a local moment.
struct ProgramDateTime {
  long Date = 0;  // days from 1 January of year 1 (day 1) to the date
  long Time = 0;  // seconds since midnight
};
ProgramDateTime ToProgramDateTime(std::chrono::system_clock::time_point moment);

}  // namespace tavelin
