#include "refinements/last_update_date.h"

#include <ctime>
#include <string>

namespace tavelin {

namespace {

using namespace std::chrono;

// 1 January of year 1 is day 1.
long dayNumber(const year_month_day& date) {
  constexpr sys_days kFirstDay = year{1} / January / 1;
  return static_cast<long>((sys_days(date) - kFirstDay).count()) + 1;
}

}  // namespace

ProgramDateTime ToProgramDateTime(system_clock::time_point moment) {
  std::time_t seconds = system_clock::to_time_t(moment);
  std::tm local{};
  localtime_r(&seconds, &local);
  year_month_day date{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                      day{static_cast<unsigned>(local.tm_mday)}};
  return {dayNumber(date), local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec};
}

void ChangeProgramLastUpdateDate(ConversionRun& run, xml::Node documentRoot) {
  xml::Node lastModified =
      documentRoot.Path("ProgramsRepository/Programs/Task/Header/LastModified");
  if (!lastModified) return;
  ProgramDateTime now = ToProgramDateTime(run.Clock());
  lastModified.SetAttribute("_date", std::to_string(now.Date));
  lastModified.SetAttribute("_time", std::to_string(now.Time));
}

}  // namespace tavelin
