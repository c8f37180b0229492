// The local clock: reading and writing dates and times, calendar facts, and a fixed clock that runs
// on with the engine's real time.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/platform/LocalClock.h"

using namespace engine;

namespace {

TEST(LocalClockTest, DatesAndTimesReadOnlyWhenTheyExist) {
  struct Case {
    const char* text;
    const char* read;  // as formatted back, or null when the text is refused
  };
  const Case cases[] = {
      {"2026-01-07 10:30", "2026-01-07 10:30:00"},
      {"2026-01-07T10:30:15", "2026-01-07 10:30:15"},
      {"2028-02-29 00:00", "2028-02-29 00:00:00"},
      {"2026-02-29 00:00", nullptr},  // not a leap year
      {"2026-04-31 12:00", nullptr},
      {"2026-13-01 12:00", nullptr},
      {"2026-01-07 24:00", nullptr},
      {"2026-01-07 10:60", nullptr},
      {"2026-01-07 10:30:60", nullptr},
      {"2026-1-7 10:30", nullptr},
      {"2026-01-07", nullptr},
      {"2026-01-07 10:30 ", nullptr},
      {"2026-01-07+10:30", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<LocalTime> at = ParseLocalTime(c.text);
    ASSERT_EQ(at.has_value(), c.read != nullptr);
    if (at) EXPECT_EQ(FormatLocalTime(*at), c.read);
  }
}

TEST(LocalClockTest, CalendarFacts) {
  EXPECT_EQ(ToCivil(*ParseLocalTime("2026-01-07 10:30")).weekday, 3);  // a Wednesday
  EXPECT_EQ(WeekdayName(ToCivil(*ParseLocalTime("2026-05-31 23:00")).weekday), "Sunday");
  EXPECT_EQ(WeekdayName(ToCivil(*ParseLocalTime("2026-02-28 12:00")).weekday), "Saturday");
  const std::pair<std::pair<int, int>, int> months[] = {{{2026, 1}, 31}, {{2026, 2}, 28}, {{2028, 2}, 29},
                                                        {{2100, 2}, 28}, {{2000, 2}, 29}, {{2026, 4}, 30}};
  for (const auto& [month, days] : months) EXPECT_EQ(DaysInMonth(month.first, month.second), days);
}

TEST(LocalClockTest, AFixedClockRunsOnWithRealTimeNotGameTime) {
  Time time;
  LocalClock clock(time);
  time.real_time = 100;
  clock.Fix(*ParseLocalTime("2026-12-31 23:59:58"));
  EXPECT_EQ(FormatLocalTime(clock.Now()), "2026-12-31 23:59:58");
  time.time = 5000;  // a paused or sped-up game does not move the device's clock
  time.real_time = 102.5;
  EXPECT_EQ(FormatLocalTime(clock.Now()), "2027-01-01 00:00:00");
  clock.Release();
  EXPECT_FALSE(clock.fixed());
  EXPECT_GT(ToCivil(clock.Now()).year, 2000);
}

}  // namespace
