/*
 * Checks the stamp a program gets when it is saved: a day number, the seconds since midnight and,
 * where present, matching date and time texts. The conversion from a time point is tested alone
 * first, then through the LastModified element with the run's clock replaced by a fixed one. The
 * last test covers the environment variable that can pin the real clock. Stamps are local time, so
 * the tests depend on the fixture switching the zone to UTC.
 */
#include "refinements/last_update_date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "refinements/refinement_fixture.h"
#include "shell/run_clock.h"

namespace tavelin {
namespace {

using namespace std::chrono;
using refinement_testing::TaskFixture;

// Runs the test body in a fixed time zone, so that local dates are known.
class LastUpdateDate : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied because the pointer from getenv may no longer be valid once setenv has
    // run.
    if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
    setenv("TZ", "UTC0", 1);
    // Makes the C library take up the changed variable; TearDown needs the same call after
    // restoring it.
    tzset();
  }
  void TearDown() override {
    // A variable that was not set must be removed again, as an empty TZ does not mean the same as
    // none.
    if (savedTz_)
      setenv("TZ", savedTz_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> savedTz_;
};

// Builds the moment in UTC; it equals the local date and time only under the fixture's zone.
system_clock::time_point at(year_month_day date, hours h, minutes m, seconds s) {
  return sys_days(date) + h + m + s;
}

TEST_F(LastUpdateDate, DayNumbersCountFromTheFirstOfJanuaryOfYearOne) {
  // The first of January of year one is day 1, not day 0. The next check crosses the leap February
  // of 2024, hence 31 + 29.
  EXPECT_EQ(ToProgramDateTime(at(2024y / January / 1, 0h, 0min, 0s)).Date, 738886);
  EXPECT_EQ(ToProgramDateTime(at(2024y / March / 1, 0h, 0min, 0s)).Date, 738886 + 31 + 29);
  EXPECT_EQ(ToProgramDateTime(at(1970y / January / 1, 0h, 0min, 0s)).Date, 719163);
  ProgramDateTime late = ToProgramDateTime(at(2023y / December / 31, 23h, 59min, 59s));
  EXPECT_EQ(late.Date, 738885);
  // The last second of the day: 23 * 3600 + 59 * 60 + 59 = 86399.
  EXPECT_EQ(late.Time, 86399);
}

TEST_F(LastUpdateDate, StampsTheMainTasksLastModified) {
  TaskFixture fixture(
      "<Header><LastModified _date='1' _time='2' _user='ann'/></Header><TaskLogic/>");
  fixture.Run.Clock = [] { return at(2024y / January / 1, 13h, 2min, 3s); };
  ChangeProgramLastUpdateDate(fixture.Run, fixture.Doc->Root());

  xml::Node lastModified = fixture.Task().Path("Header/LastModified");
  EXPECT_EQ(lastModified.Attribute("_date"), "738886");
  EXPECT_EQ(lastModified.Attribute("_time"), std::to_string(13 * 3600 + 2 * 60 + 3));
  EXPECT_EQ(lastModified.Attribute("_user"), "ann");
  // No date or time text is added where the element had none.
  EXPECT_EQ(lastModified.AttributeCount(), 3);
  EXPECT_FALSE(fixture.Run.ProgramChanged);
}

// The texts say the same moment as the numbers, the date in the order of the date it
// replaces; a file never saved, or without a date text, keeps its texts.
TEST_F(LastUpdateDate, TheDateAndTimeTextsSayTheSameMoment) {
  struct Case {
    const char* what;
    std::string attributes;
    std::string date, time;  // afterwards; "-" for none
  };
  const Case cases[] = {
      {"day first", "date='24/11/2025' time='16:32:50'", "01/02/2024", "07:02:03"},
      {"year first", "date='2025/10/24' time='16:32:50'", "2024/02/01", "07:02:03"},
      {"a date without a time gets one", "date='2025/10/24'", "2024/02/01", "07:02:03"},
      {"never saved", "date='00/00/0000' time='00:00:00'", "00/00/0000", "00:00:00"},
      {"no date", "time='16:32:50'", "-", "16:32:50"},
      {"neither", "", "-", "-"},
  };
  for (const Case& c : cases) {
    TaskFixture fixture("<Header><LastModified _date='1' _time='2' " + c.attributes +
                        "/></Header><TaskLogic/>");
    fixture.Run.Clock = [] { return at(2024y / February / 1, 7h, 2min, 3s); };
    ChangeProgramLastUpdateDate(fixture.Run, fixture.Doc->Root());
    xml::Node lastModified = fixture.Task().Path("Header/LastModified");
    // The numbers are stamped in every row, even where the texts stay as they were: 738886 for the
    // first of January plus 31 days is 738917.
    EXPECT_EQ(lastModified.Attribute("_date"), "738917") << c.what;
    EXPECT_EQ(lastModified.Attribute("_time"), std::to_string(7 * 3600 + 2 * 60 + 3)) << c.what;
    // Tells a missing attribute from an empty one, which the value alone would not show.
    auto text = [&](const char* name) {
      return lastModified.HasAttribute(name) ? std::string(lastModified.Attribute(name)) : "-";
    };
    EXPECT_EQ(text("date"), c.date) << c.what;
    EXPECT_EQ(text("time"), c.time) << c.what;
  }
}

TEST_F(LastUpdateDate, ProgramWithoutLastModifiedIsLeftUnchanged) {
  TaskFixture fixture("<Header/><TaskLogic/>");
  ChangeProgramLastUpdateDate(fixture.Run, fixture.Doc->Root());
  EXPECT_EQ(fixture.Task().Path("Header").ChildCount(), 0);
}

TEST_F(LastUpdateDate, SourceDateEpochFixesTheStampOnlyWhenItIsAPlainNumber) {
  EXPECT_EQ(ParseSourceDateEpoch("1704114123"), at(2024y / January / 1, 13h, 2min, 3s));
  EXPECT_EQ(ParseSourceDateEpoch("0"), system_clock::time_point{});
  // Signs, leading blanks, trailing letters and exponents are refused, and so is a run of digits
  // too large for 64 bits.
  for (const char* invalid : {"", "-1", "12abc", " 12", "1e9", "99999999999999999999"})
    EXPECT_FALSE(ParseSourceDateEpoch(invalid).has_value()) << invalid;

  setenv("SOURCE_DATE_EPOCH", "1704114123", 1);
  EXPECT_EQ(RunClockNow(), at(2024y / January / 1, 13h, 2min, 3s));
  setenv("SOURCE_DATE_EPOCH", "soon", 1);
  // An unusable value falls back to the current time, so this check relies on the machine's clock
  // being past that date.
  EXPECT_GT(RunClockNow(), at(2025y / January / 1, 0h, 0min, 0s));
  // TearDown restores only TZ, so the variable has to be removed here or it would pin the clock
  // for later tests in the process.
  unsetenv("SOURCE_DATE_EPOCH");
}

}  // namespace
}  // namespace tavelin
