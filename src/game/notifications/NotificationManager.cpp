/*
 * Keeps the device's reminders filled for the current calendar month. Awake fixes the date, Start
 * compares it with the month kept in preferences and, when scheduling is due, ScheduleNotification
 * starts a task that clears the pending reminders and walks the remaining days. Each day is put in
 * dateValue, which FireTime reads to turn an hour into a delivery time, so it must be set before
 * the SetUp methods run. Those pass a kind and a time to SendNotification, which takes the channel
 * and icons from the table and hands the notification to the service.
 */
#include "game/notifications/NotificationManager.h"

#include <chrono>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/platform/Prefs.h"

namespace {

using namespace std::chrono;

// Both spellings are part of the saved data. Under a changed key the stored value would read as 0,
// and a month already scheduled would be scheduled again.
constexpr const char* kMonthKey = "monthNoti";
constexpr const char* kYearKey = "YeahNoti";

// The weekend reminders still ahead of a day that starts at `hour`; every weekend day of the month
// gets the list of the hour the month was scheduled at.
std::vector<NotiDataConfig> WeekendList(int hour) {
  std::vector<NotiDataConfig> all = {{NotiType::WEEKEND_11AM, 11},
                                     {NotiType::WEEKEND_15PM, 15},
                                     {NotiType::WEEKEND_19PM, 19},
                                     {NotiType::WEEKEND_22PM, 22}};
  // Skips the entries whose hour has been reached, the current hour included: at 15:20 `hour` is
  // 15, skip is 2, and 19 and 22 remain. From 22 on the list is empty.
  const size_t skip = hour <= 10 ? 0 : hour <= 14 ? 1 : hour <= 18 ? 2 : hour <= 21 ? 3 : 4;
  return {all.begin() + long(skip), all.end()};
}

// The table of kinds as a designer field: its JSON in the scene, a new shared table when bound. A
// table with problems is refused whole, naming each.
class ConfigField final : public engine::JsonField {
 public:
  // Refers to the owner's pointer rather than copying it, so Set replaces the owner's table; the
  // field must not outlive that pointer.
  explicit ConfigField(std::shared_ptr<NotificationConfig>& config) : config_(config) {}
  engine::Json Get() const override { return config_ ? NotificationConfigJson(*config_) : engine::Json(nullptr); }
  void Set(const engine::Json& value) override {
    if (value.is_null()) return void(config_.reset());
    std::vector<std::string> errors;
    std::shared_ptr<NotificationConfig> read = ReadNotificationConfig(value, errors);
    if (!read) {
      std::string text;
      for (const std::string& e : errors) text += (text.empty() ? "" : "; ") + e;
      throw std::invalid_argument(text);
    }
    // Reached only after a clean read, so a refused table leaves the previous one in place.
    config_ = std::move(read);
  }

 private:
  std::shared_ptr<NotificationConfig>& config_;
};

}  // namespace

void NotificationManager::Fields(engine::FieldVisitor& v) {
  ConfigField table(data);
  v.VisitJson("data", table);
  v.Field("contents", contents);
  v.Field("manager", manager);
  v.Field("isInited", isInited);
  v.Field("channelId", channelId);
  v.Field("monthNoti", monthNoti);
  v.Field("yearNoti", yearNoti);
  v.Field("target12am", target12am);
  v.Field("target9pm", target9pm);
  v.Field("currentDay", currentDay);
  v.Field("currentMonth", currentMonth);
  v.Field("currentYear", currentYear);
}

// The scheduling loop and FireTime both count days from currentDay, so this must run before Start.
void NotificationManager::Awake() {
  const engine::CivilTime today = engine::ToCivil(engine().clock().Now());
  currentDay = today.day;
  currentMonth = today.month;
  currentYear = today.year;
}

void NotificationManager::Start() {
  if (!instance) {
    instance = this;
  } else if (instance.get() != this) {
    // A duplicate leaves here, before it can register channels or cancel and reschedule the first
    // manager's reminders.
    engine::Destroy(node());
    return;
  }
  engine().scenes().KeepAcrossLoads(node());
  if (!manager) {
    engine::Log::Error("NotificationManager: there is no notification service; no reminder is scheduled");
    return;
  }
  if (!isInited) RegisterChannels();
  // Scheduling below does not wait for the answer; the request is kept in a member.
  _permissionRequest = manager->RequestPermission();

  engine::Prefs& prefs = engine().prefs();
  monthNoti = prefs.GetInt(kMonthKey, 0);
  yearNoti = prefs.GetInt(kYearKey, 0);
  // Zero is the default for a missing key and not a real month, so two zeros mean nothing was ever
  // stored.
  const bool never = monthNoti == 0 && yearNoti == 0;
  // Year and month are compared together: stored 12/2024 against 1/2025 schedules, although 1 is
  // less than 12. A date earlier than the stored month does not.
  if (never || currentYear > yearNoti || (currentYear == yearNoti && currentMonth > monthNoti)) {
    ScheduleNotification();
  } else if (manager->lost_schedule()) {
    // The month is marked as scheduled, but its reminders went with the unusable schedule: without
    // this none would come until next month.
    engine::Log::Warning(
        "NotificationManager: the stored reminders were lost; the rest of the month is scheduled again");
    ScheduleNotification();
  }

  if (manager->GetLastNotification()) manager->DismissAllDisplayedNotifications();
}

void NotificationManager::OnDestroy() {
  // A duplicate being destroyed must not clear the registration of the manager that stays.
  if (instance.get() == this) instance.reset();
}

void NotificationManager::RegisterChannels() {
  std::vector<services::NotificationChannel> channels;
  // Without a table the service is still initialised, with an empty channel list.
  if (data)
    for (const NotiData& d : data->dataList) channels.push_back({d.ChannelID, d.ChannelName, d.ChannelDes});
  manager->Initialize(std::move(channels));
  isInited = true;
}

void NotificationManager::ScheduleNotification() {
  if (!manager) return;
  if (!isInited) RegisterChannels();
  StartTask(NotificationSchedule());
}

engine::Task NotificationManager::NotificationSchedule() {
  // Clearing first keeps a repeated run from leaving two copies of the same reminder.
  manager->CancelAllScheduledNotifications();
  const int h = engine::ToCivil(engine().clock().Now()).hour;
  const int days = engine::DaysInMonth(currentYear, currentMonth);
  monthNoti = currentMonth;
  yearNoti = currentYear;
  ScheduleNotiSaveData();
  for (int d = currentDay; d <= days; ++d) {
    dateValue = engine::FromCivil(currentYear, currentMonth, d).value_or(engine::LocalTime{});
    const bool weekend = CheckWeekend(dateValue);
    if (weekend) engine::Log::Info("===date: " + std::string(engine::WeekdayName(engine::ToCivil(dateValue).weekday)));
    if (weekend) {
      SetUpNotiWeekend(WeekendList(h), false);
    } else if (d != currentDay || h <= 11) {
      // Later weekdays get both reminders whatever the hour is now; today does only while 12:00 is
      // still ahead.
      SetUpNoti12amAnd9pm(NotiType::DAILY_12_AM, NotiType::DAILY_9_PM, false);
    } else if (h <= 20) {
      // Today between 12:00 and 20:59 only the 21:00 reminder is left; from 21:00 on today gets
      // none.
      SetUpNoti12amAnd9pm(NotiType::NONE, NotiType::DAILY_9_PM, false);
    }
  }
  // The only suspension point, so the whole month is handed to the service before the task first
  // yields. It is also what makes this function a coroutine.
  co_await engine::NextFrame();
}

void NotificationManager::SetUpNoti12amAnd9pm(NotiType type12, NotiType type9, bool isNexMonth) {
  if (type12 != NotiType::NONE) SendNotification(type12, FireTime(target12am, isNexMonth));
  SendNotification(type9, FireTime(target9pm, isNexMonth));
}

void NotificationManager::SetUpNotiWeekend(const std::vector<NotiDataConfig>& listData, bool isNexMonth) {
  for (const NotiDataConfig& entry : listData) SendNotification(entry.type, FireTime(entry.time, isNexMonth));
}

engine::LocalTime NotificationManager::FireTime(int hourTarget, bool isNexMonth) const {
  engine::LocalTime now = engine().clock().Now();
  const engine::CivilTime c = engine::ToCivil(now);
  if (isNexMonth) {
    // A month later on the same day, or on the last day of a shorter month.
    year_month_day next = year_month_day{year{c.year}, month{unsigned(c.month)}, day{1}} + months{1};
    // The day is cut to the next month's length: from 31 January in a common year it becomes 28
    // February.
    const int last = engine::DaysInMonth(int(next.year()), int(unsigned(next.month())));
    next = year_month_day{next.year(), next.month(), day{unsigned(std::min(c.day, last))}};
    // Puts the current time of day back on the new date, because the subtraction below expects it
    // there.
    now = local_days{next} + (now - floor<days>(now));
  }
  // Moves from now by differences. At 14:35:20 on the 10th, with dateValue on the 12th and target
  // 21, it adds 2 days and 7 hours, then takes off 35 minutes and 20 seconds, giving 21:00:00 on
  // the 12th. The hour difference may be negative. currentDay must be the clock's present day.
  return now + days{engine::ToCivil(dateValue).day - currentDay} + hours{hourTarget - c.hour} - minutes{c.minute} -
         seconds{c.second};
}

bool NotificationManager::CheckWeekend(engine::LocalTime date) {
  const int weekday = engine::ToCivil(date).weekday;
  // Weekdays count from Sunday as 0, so 6 is Saturday.
  return weekday == 0 || weekday == 6;
}

void NotificationManager::SendNotification(NotiType notiType, engine::LocalTime fireTime) {
  const NotiData* noti = data ? data->FindByType(notiType) : nullptr;
  if (!noti) return;
  try {
    // Thrown inside the try so that an empty list is logged like other failures and never indexed.
    // The catch skips just this reminder, and the caller's loop goes on with the next.
    if (contents.empty()) throw std::runtime_error("there are no reminder texts to choose from");
    const std::string& body = contents[size_t(engine::Random::Shared().Range(0, int(contents.size())))];
    SendNotification(engine().app().product_name, body, fireTime, std::nullopt, false, noti->ChannelID,
                     noti->SmallIconName, noti->LargeIconName);
  } catch (const std::exception& e) {
    engine::Log::Error("NotificationManager: the reminder " + std::string(NameOf(notiType)) + " of " +
                       engine::FormatLocalTime(fireTime) + " is skipped: " + e.what());
  }
}

void NotificationManager::SendNotification(const std::string& title, const std::string& body,
                                           engine::LocalTime deliveryTime, std::optional<int> badgeNumber,
                                           bool reschedule, const std::string& channel, const std::string& smallIcon,
                                           const std::string& largeIcon) {
  if (!manager) return;
  std::optional<services::Notification> n = manager->CreateNotification();
  if (!n) return;
  n->title = title;
  n->body = body;
  // The channel id travels in the notification's group member; the table's own Group text is not
  // used here.
  n->group = channel.empty() ? channelId : channel;
  n->delivery = deliveryTime;
  n->small_icon = smallIcon;
  n->large_icon = largeIcon;
  if (badgeNumber) n->badge = *badgeNumber;
  manager->ScheduleNotification(*n, reschedule);
}

void NotificationManager::ScheduleNotiSaveData() {
  engine::Prefs& prefs = engine().prefs();
  prefs.SetInt(kMonthKey, monthNoti);
  prefs.SetInt(kYearKey, yearNoti);
  // Saved at once, so the mark does not depend on a later write of the preferences.
  prefs.Save();
}

void NotificationManager::CancelPendingNotificationItem(const services::ScheduledNotification& itemToCancel) {
  if (manager) manager->CancelNotification(itemToCancel.id);
}
