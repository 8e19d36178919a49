#include "refinements/last_update_date.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

namespace tavelin {

namespace {

using namespace std::chrono;

// The attributes of LastModified: the moment as numbers, and as texts in the project's
// locale.
constexpr std::string_view kDateNumber = "_date";
constexpr std::string_view kTimeNumber = "_time";
constexpr std::string_view kDateText = "date";
constexpr std::string_view kTimeText = "time";

// A file never saved holds this date, with time "00:00:00", and nothing else of a moment.
constexpr std::string_view kNeverSavedDate = "00/00/0000";

// 1 January of year 1 is day 1.
long dayNumber(const year_month_day& date) {
  constexpr sys_days kFirstDay = year{1} / January / 1;
  return static_cast<long>((sys_days(date) - kFirstDay).count()) + 1;
}

std::tm localTimeOf(system_clock::time_point moment) {
  std::time_t seconds = system_clock::to_time_t(moment);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

ProgramDateTime numbersOf(const std::tm& local) {
  year_month_day date{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                      day{static_cast<unsigned>(local.tm_mday)}};
  return {dayNumber(date), local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec};
}

// The project's locale writes the year first ("2025/10/24") or the day first ("24/11/2025");
// the date already in the file tells which.
bool writesYearFirst(std::string_view oldDate) {
  constexpr std::size_t kYearDigits = 4;
  if (oldDate.size() < kYearDigits) return false;
  for (std::size_t i = 0; i < kYearDigits; ++i)
    if (oldDate[i] < '0' || oldDate[i] > '9') return false;
  return true;
}

std::string dateText(const std::tm& local, bool yearFirst) {
  const int year = local.tm_year + 1900;
  const int month = local.tm_mon + 1;
  char text[32];
  if (yearFirst)
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", year, month, local.tm_mday);
  else
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", local.tm_mday, month, year);
  return text;
}

std::string timeText(const std::tm& local) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace

ProgramDateTime ToProgramDateTime(system_clock::time_point moment) {
  return numbersOf(localTimeOf(moment));
}

void ChangeProgramLastUpdateDate(ConversionRun& run, xml::Node documentRoot) {
  xml::Node lastModified =
      documentRoot.Path("ProgramsRepository/Programs/Task/Header/LastModified");
  if (!lastModified) return;
  const std::tm now = localTimeOf(run.Clock());
  const ProgramDateTime numbers = numbersOf(now);
  lastModified.SetAttribute(kDateNumber, std::to_string(numbers.Date));
  lastModified.SetAttribute(kTimeNumber, std::to_string(numbers.Time));
  // The texts say the same moment; a file that never held one keeps saying so.
  if (!lastModified.HasAttribute(kDateText)) return;
  const std::string oldDate(lastModified.Attribute(kDateText));
  if (oldDate == kNeverSavedDate) return;
  lastModified.SetAttribute(kDateText, dateText(now, writesYearFirst(oldDate)));
  lastModified.SetAttribute(kTimeText, timeText(now));
}

}  // namespace tavelin
