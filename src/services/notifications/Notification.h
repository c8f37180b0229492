// The records of the device's local-notification service: channels, one notification, a scheduled
// one and one on display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/platform/LocalClock.h"

namespace services {

// A channel groups notifications of one kind; players may silence a channel as a whole.
struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
};

// One notification as the caller fills it in.
struct Notification {
  std::string title;
  std::string body;
  std::string group;  // the channel's identifier
  engine::LocalTime delivery{};
  std::string small_icon;
  std::string large_icon;
  std::optional<int> badge;  // the number on the application's icon, when given
};

// A notification waiting for its delivery time. Identifiers start at 1 and are never reused within
// one data folder.
struct ScheduledNotification {
  int id = 0;
  Notification notification;
  // Whether the device schedules it again after a restart (the desktop service keeps every scheduled
  // notification across restarts anyway).
  bool reschedule = false;
};

// A delivered notification, while it may still be on display.
struct DisplayedNotification {
  int id = 0;
  Notification notification;
  uint32_t desktop_id = 0;  // the desktop notification service's identifier; 0 when it was only logged
};

}  // namespace services
