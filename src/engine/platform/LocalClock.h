// The device's local date and time: wall-clock time of its time zone, counted without the zone, so
// calendar arithmetic ("tomorrow at 12:00") is plain arithmetic. The system's clock, or one fixed for
// a run (tests, the simulator) that then advances with the engine's real time. Frame-loop thread only.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct Time;

using LocalTime = std::chrono::local_seconds;

// A local time broken into its calendar fields.
struct CivilTime {
  int year = 1970, month = 1, day = 1;  // month 1 ... 12, day 1 ... 31
  int hour = 0, minute = 0, second = 0;
  int weekday = 4;  // 0 Sunday ... 6 Saturday
};

CivilTime ToCivil(LocalTime t);
// The local time of a calendar date and time of day; nothing when the date does not exist.
std::optional<LocalTime> FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// Days in a month of a year (28 ... 31).
int DaysInMonth(int year, int month);
// "Sunday" ... "Saturday".
std::string_view WeekdayName(int weekday);

// "2026-01-07 10:30", "2026-01-07 10:30:15" or with a 'T' between date and time; nothing when the text
// is not a real date and time of day.
std::optional<LocalTime> ParseLocalTime(std::string_view text);
// "2026-01-07 10:30:00".
std::string FormatLocalTime(LocalTime t);

class LocalClock {
 public:
  explicit LocalClock(const Time& time) : time_(time) {}

  // The current local date and time.
  LocalTime Now() const;
  // From now on the clock reads `at`, advancing with the engine's real (unscaled) time.
  void Fix(LocalTime at);
  // Back to the system's clock.
  void Release() { fixed_.reset(); }
  bool fixed() const { return fixed_.has_value(); }

 private:
  const Time& time_;
  std::optional<LocalTime> fixed_;
  double fixed_at_real_ = 0;
};

}  // namespace engine
