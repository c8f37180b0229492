// The device's local-notification service as a scene component: channels, a schedule of notifications
// that survives restarts (kept in the data folder), delivery when a notification's local time comes,
// and the notification the program was opened from. On the desktop a delivery goes to the session's
// notification service when one runs, otherwise to the log. A phone build puts the device's own
// service behind the same calls. Frame-loop thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EngineLocal.h"
#include "engine/core/Event.h"
#include "services/notifications/DesktopNotifications.h"
#include "services/notifications/Notification.h"
#include "services/notifications/NotificationStore.h"

namespace services {

enum class NotificationEventKind { Scheduled, Cancelled, CancelledAll, Delivered, Expired, Dismissed };

std::string_view NotificationEventKindName(NotificationEventKind kind);

// What happened to which notification; for observers such as the simulator's trace.
struct NotificationEvent {
  NotificationEventKind kind;
  int id = 0;                                  // 0 for the events about all of them
  const Notification* notification = nullptr;  // valid during the event only; null for the "all" events
  std::string_view via;                        // for deliveries: "desktop" or "log"
};

// The answer to a request for permission to notify. A desktop application may always notify.
struct NotificationPermissionRequest {
  bool granted = true;
};

// A reminder due longer ago than this when the service first sees it (the program was not running at
// its time) is dropped rather than shown late.
inline constexpr int kLateDeliveryLimitSeconds = 3600;

class NotificationService : public engine::Component {
  MIXSTAGE_COMPONENT(NotificationService, "NotificationService")

 public:
  // Deliver through the desktop's notification service when one runs (false: always to the log).
  bool useDesktop = true;
  // The notification whose activation opened the program (its identifier; 0: opened normally).
  int openedFrom = 0;

  // Every schedule, cancellation, delivery and dismissal of any service of the current engine, as it
  // happens.
  static inline engine::EngineLocal<engine::Event<const NotificationEvent&>> OnEvent;

  void Fields(engine::FieldVisitor& visitor) override;

  // Registers the channels notifications are grouped in; calls before this create no notifications.
  void Initialize(std::vector<NotificationChannel> channels);
  const std::vector<NotificationChannel>& channels() const { return channels_; }
  NotificationPermissionRequest RequestPermission() const { return {}; }

  // A blank notification to fill in; nothing before Initialize.
  std::optional<Notification> CreateNotification() const;
  // Adds it to the schedule; its identifier, or 0 when there is no schedule to add to.
  int ScheduleNotification(const Notification& notification, bool reschedule);
  // Removes one scheduled notification; unknown identifiers are ignored.
  void CancelNotification(int id);
  void CancelAllScheduledNotifications();
  // The notification the program was opened from, if it was opened from one.
  std::optional<DisplayedNotification> GetLastNotification() const;
  // Closes every delivered notification still on display.
  void DismissAllDisplayedNotifications();

  // Whether the stored schedule could not be used at start (damaged, unreadable) and was replaced
  // by an empty one: what it held is no longer pending.
  bool lost_schedule() const { return lost_schedule_; }

  // The schedule in delivery order.
  const std::vector<ScheduledNotification>& pending() const { return store_.pending; }
  const std::vector<DisplayedNotification>& displayed() const { return store_.displayed; }

 protected:
  void Awake() override;
  // Delivers what is due.
  void Update() override;
  // Writes the schedule once a frame when it changed, and whenever the program may end.
  void LateUpdate() override { Flush(); }
  void OnPause(bool paused) override { Flush(); }
  void OnQuit() override { Flush(); }
  void OnDestroy() override { Flush(); }

 private:
  void Deliver(const ScheduledNotification& item);
  void Raise(NotificationEventKind kind, int id, const Notification* n, std::string_view via = {});
  void Flush();

  std::vector<NotificationChannel> channels_;
  NotificationStore store_;
  std::filesystem::path data_folder_;
  std::filesystem::path path_;
  bool loaded_ = false;
  bool lost_schedule_ = false;
  bool dirty_ = false;
  bool desktop_tried_ = false;
  bool save_failing_ = false;
  std::unique_ptr<DesktopNotifications> desktop_;
};

}  // namespace services
