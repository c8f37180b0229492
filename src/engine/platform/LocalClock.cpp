/*
 * Converts between a zone-free count of seconds and calendar fields or text, and supplies the
 * current local time. ParseLocalTime checks only the layout and leaves calendar checks to
 * FromCivil, while FormatLocalTime prints the fields ToCivil yields. LocalClock::Now either counts
 * on from a fixed time or passes the system's local fields through FromCivil.
 */
#include "engine/platform/LocalClock.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include "engine/core/Time.h"

namespace engine {
namespace {

using namespace std::chrono;

// Reads exactly `digits` decimal digits at text[at].
bool ReadNumber(std::string_view text, size_t at, size_t digits, int& out) {
  if (at + digits > text.size()) return false;
  // The digits are checked first because from_chars alone accepts a minus sign, so "-7" would pass
  // as a two-character number.
  for (size_t i = at; i < at + digits; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return std::from_chars(text.data() + at, text.data() + at + digits, out).ec == std::errc();
}

}  // namespace

CivilTime ToCivil(LocalTime t) {
  // Rounding down, not toward zero, keeps the time of day positive before 1970: second -1 falls on
  // day -1 at 23:59:59.
  const local_days day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> hms{t - day};
  CivilTime c;
  c.year = int(ymd.year());
  c.month = int(unsigned(ymd.month()));
  c.day = int(unsigned(ymd.day()));
  c.hour = int(hms.hours().count());
  c.minute = int(hms.minutes().count());
  c.second = int(hms.seconds().count());
  c.weekday = int(weekday{day}.c_encoding());
  return c;
}

std::optional<LocalTime> FromCivil(int y, int m, int d, int hour, int minute, int second) {
  if (m < 1 || m > 12 || d < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return std::nullopt;
  const year_month_day ymd{year{y}, month{unsigned(m)}, day{unsigned(d)}};
  // Catches days the month lacks, such as 30 February, or 29 February in 2026.
  if (!ymd.ok()) return std::nullopt;
  return local_days{ymd} + hours{hour} + minutes{minute} + seconds{second};
}

int DaysInMonth(int y, int m) {
  return int(unsigned(year_month_day_last{year{y}, month_day_last{month{unsigned(m)}}}.day()));
}

std::string_view WeekdayName(int weekday) {
  static constexpr std::string_view kNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};
  return weekday >= 0 && weekday < 7 ? kNames[weekday] : "";
}

std::optional<LocalTime> ParseLocalTime(std::string_view text) {
  int y, mo, d, h, mi, s = 0;
  // Just these two lengths pass, so the fixed positions read below lie inside the text; with 16
  // characters the seconds stay 0.
  if (text.size() != 16 && text.size() != 19) return std::nullopt;
  if (!ReadNumber(text, 0, 4, y) || text[4] != '-' || !ReadNumber(text, 5, 2, mo) || text[7] != '-' ||
      !ReadNumber(text, 8, 2, d) || (text[10] != ' ' && text[10] != 'T') || !ReadNumber(text, 11, 2, h) ||
      text[13] != ':' || !ReadNumber(text, 14, 2, mi))
    return std::nullopt;
  if (text.size() == 19 && (text[16] != ':' || !ReadNumber(text, 17, 2, s))) return std::nullopt;
  return FromCivil(y, mo, d, h, mi, s);
}

std::string FormatLocalTime(LocalTime t) {
  const CivilTime c = ToCivil(t);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
  return text;
}

LocalTime LocalClock::Now() const {
  // Adds whole seconds since Fix: 2.7 elapsed adds 2. The tolerance keeps a difference that
  // rounding left just under a whole second from losing it.
  if (fixed_) return *fixed_ + seconds(int64_t(std::floor(time_.real_time - fixed_at_real_ + kTimeTolerance)));
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // A leap second arrives as 60, which FromCivil would refuse and value_or would turn into 1970,
  // so it is held at 59.
  return FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                   std::min(local.tm_sec, 59))
      .value_or(LocalTime{});
}

void LocalClock::Fix(LocalTime at) {
  fixed_ = at;
  fixed_at_real_ = time_.real_time;
}

}  // namespace engine
