// Monthly reminder notifications: at the first start in a calendar month that has not been scheduled
// yet, every pending reminder is cancelled and the rest of the month is scheduled, two a day on
// weekdays (12:00 and 21:00) and up to four on weekend days (11:00, 15:00, 19:00, 22:00). Titles are
// the product name, texts are drawn from the designer's list, channels and icons come from the
// designer's table by kind. Nothing else in the game calls it; it works where a scene holds it, and
// keeps its node across scene loads.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EngineLocal.h"
#include "engine/platform/LocalClock.h"
#include "game/notifications/NotificationConfig.h"
#include "services/notifications/NotificationService.h"

class NotificationManager : public engine::Component {
  MIXSTAGE_COMPONENT(NotificationManager, "NotificationManager")

 public:
  // The table of reminder kinds (designer data in the scene; shared, as an asset is).
  std::shared_ptr<NotificationConfig> data;
  // Candidate reminder texts.
  std::vector<std::string> contents;
  // The device's notification service.
  engine::Handle<services::NotificationService> manager;
  bool isInited = false;
  // The channel of a reminder whose kind names none.
  std::string channelId = "default_channel";
  // The month and year last scheduled, as stored.
  int monthNoti = 0, yearNoti = 0;
  int target12am = 12, target9pm = 21;
  // The local date when the component was created; the schedule is based on it.
  int currentDay = 0, currentMonth = 0, currentYear = 0;
  // The day being scheduled.
  engine::LocalTime dateValue{};

  // The registered manager; a second one destroys its own node.
  static inline engine::EngineHandle<NotificationManager> instance;

  void Fields(engine::FieldVisitor& visitor) override;

  // Registers the channels if needed, then schedules the rest of the month (NotificationSchedule).
  void ScheduleNotification();
  // One reminder of a kind at a time; skipped silently when the table has no such kind.
  void SendNotification(NotiType notiType, engine::LocalTime fireTime);
  // One notification through the service; `channelId` empty means the default channel.
  void SendNotification(const std::string& title, const std::string& body, engine::LocalTime deliveryTime,
                        std::optional<int> badgeNumber, bool reschedule, const std::string& channelId,
                        const std::string& smallIcon, const std::string& largeIcon);
  // 12:00 of `type12` (unless it is NONE) and 21:00 of `type9` on the day being scheduled.
  void SetUpNoti12amAnd9pm(NotiType type12, NotiType type9, bool isNexMonth);
  // Each entry's reminder on the day being scheduled, in list order.
  void SetUpNotiWeekend(const std::vector<NotiDataConfig>& listData, bool isNexMonth);
  // The day being scheduled at `hourTarget`:00:00 (a month later when isNexMonth).
  engine::LocalTime FireTime(int hourTarget, bool isNexMonth) const;
  // Saturday or Sunday.
  static bool CheckWeekend(engine::LocalTime date);
  // Stores the month and year last scheduled ("monthNoti", "YeahNoti").
  void ScheduleNotiSaveData();
  // Cancels one scheduled reminder.
  void CancelPendingNotificationItem(const services::ScheduledNotification& itemToCancel);

 protected:
  // Takes the local date.
  void Awake() override;
  // The start sequence: registration, channels, permission, the monthly check, the opened-from clear.
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Task NotificationSchedule();
  void RegisterChannels();

  std::optional<services::NotificationPermissionRequest> _permissionRequest;
};
