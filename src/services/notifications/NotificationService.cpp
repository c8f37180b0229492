/*
 * Keeps a schedule of local notifications and hands each one over when its time comes, to the
 * desktop if that can be reached and otherwise to the log. Awake has to run first, because it
 * finds the store's path and reads it. After that, calls change the store in memory, mark it dirty
 * and raise an event, while Update moves due entries from pending to displayed through Deliver.
 * Nothing reaches the disk until Flush, which writes the whole store when something has changed.
 */
#include "services/notifications/NotificationService.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/Paths.h"

namespace services {

std::string_view NotificationEventKindName(NotificationEventKind kind) {
  switch (kind) {
    case NotificationEventKind::Scheduled: return "scheduled";
    case NotificationEventKind::Cancelled: return "cancelled";
    case NotificationEventKind::CancelledAll: return "cancelled_all";
    case NotificationEventKind::Delivered: return "delivered";
    case NotificationEventKind::Expired: return "expired";
    case NotificationEventKind::Dismissed: return "dismissed";
  }
  return "";
}

void NotificationService::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("useDesktop", useDesktop);
  visitor.Field("openedFrom", openedFrom);
}

void NotificationService::Awake() {
  data_folder_ = engine().paths().persistent_data();
  path_ = NotificationStorePath(data_folder_);
  std::string error;
  if (LoadStore(path_, store_, error, data_folder_)) {
    loaded_ = true;
    return;
  }
  // A damaged schedule is kept aside for a look (beside any earlier one) and replaced by an empty one.
  lost_schedule_ = true;
  std::filesystem::path aside = path_;
  aside += ".damaged";
  aside = engine::FreeNameBeside(aside);
  std::error_code ec;
  std::filesystem::rename(path_, aside, ec);
  engine::Log::Error("NotificationService: " + error + (ec ? "" : "; kept as " + aside.filename().string()) +
                     "; starting with an empty schedule");
  // Drops whatever the failed load may have left behind, so no half-read entries are delivered.
  store_ = {};
  // Without the move the damaged file would be overwritten, so the schedule then stays in memory.
  loaded_ = !ec;
}

// Channels left out of a later call stay registered. Two entries with the same id in one call also
// merge, the later one winning, because the search covers those just added.
void NotificationService::Initialize(std::vector<NotificationChannel> channels) {
  // Registering a channel again updates its name and description, as a device does.
  for (NotificationChannel& c : channels) {
    auto same = std::find_if(channels_.begin(), channels_.end(), [&c](const auto& e) { return e.id == c.id; });
    if (same != channels_.end()) *same = std::move(c);
    else channels_.push_back(std::move(c));
  }
}

// Gives nothing until Initialize has registered at least one channel.
std::optional<Notification> NotificationService::CreateNotification() const {
  if (channels_.empty()) return std::nullopt;
  return Notification{};
}

int NotificationService::ScheduleNotification(const Notification& notification, bool reschedule) {
  const ScheduledNotification& item = store_.Add(notification, reschedule);
  dirty_ = true;
  Raise(NotificationEventKind::Scheduled, item.id, &item.notification);
  return item.id;
}

// An id the store cannot cancel changes nothing: no event and no write.
void NotificationService::CancelNotification(int id) {
  if (!store_.Cancel(id)) return;
  dirty_ = true;
  Raise(NotificationEventKind::Cancelled, id, nullptr);
}

// Notifications already on display are kept. The event is raised even when nothing was pending,
// with id 0 because it concerns no single notification.
void NotificationService::CancelAllScheduledNotifications() {
  store_.pending.clear();
  dirty_ = true;
  Raise(NotificationEventKind::CancelledAll, 0, nullptr);
}

std::optional<DisplayedNotification> NotificationService::GetLastNotification() const {
  // Zero or less means the program was not opened from a notification, as identifiers start at 1.
  if (openedFrom <= 0) return std::nullopt;
  for (const DisplayedNotification& d : store_.displayed)
    if (d.id == openedFrom) return d;
  // Opened from a notification this data folder no longer remembers: still opened from one.
  return DisplayedNotification{openedFrom, {}, 0};
}

void NotificationService::DismissAllDisplayedNotifications() {
  for (const DisplayedNotification& d : store_.displayed)
    if (desktop_) desktop_->Close(d.desktop_id);
  store_.displayed.clear();
  dirty_ = true;
  Raise(NotificationEventKind::Dismissed, 0, nullptr);
}

// Relies on pending being ordered by delivery time, earliest first, so only the front is looked
// at. With entries for 9:00, 9:05 and 9:30 and a clock at 9:10, the first two are taken and the
// third ends the loop.
void NotificationService::Update() {
  if (store_.pending.empty()) return;
  const engine::LocalTime now = engine().clock().Now();
  while (!store_.pending.empty() && store_.pending.front().notification.delivery <= now) {
    // Taken out of the list before any event is raised, so a handler that schedules or cancels
    // meets a list without this entry, and the loop then reads the front afresh.
    ScheduledNotification item = std::move(store_.pending.front());
    store_.pending.erase(store_.pending.begin());
    dirty_ = true;
    // An entry late by exactly the limit is still delivered; only a longer delay drops it.
    if (now - item.notification.delivery > std::chrono::seconds(kLateDeliveryLimitSeconds)) {
      engine::Log::Info("NotificationService: the notification of " +
                        engine::FormatLocalTime(item.notification.delivery) +
                        " came due while the program was not running; it is dropped");
      Raise(NotificationEventKind::Expired, item.id, &item.notification);
      continue;
    }
    Deliver(item);
  }
}

void NotificationService::Deliver(const ScheduledNotification& item) {
  if (useDesktop && !desktop_tried_) {
    // Set before the attempt, so a failed connection is not tried again for each notification;
    // connecting can block the frame.
    desktop_tried_ = true;
    std::string why;
    desktop_ = ConnectDesktopNotifications(engine().app().product_name, why);
    if (!desktop_) engine::Log::Info("NotificationService: " + why + "; notifications go to the log");
  }
  const Notification& n = item.notification;
  uint32_t desktop_id = 0;
  if (desktop_) {
    std::string error;
    desktop_id = desktop_->Show(n, error);
    if (desktop_id == 0) engine::Log::Warning("NotificationService: the desktop did not show a notification: " + error);
  }
  // Zero covers both no desktop connection and a failed Show, so the text still ends up in the
  // log.
  if (desktop_id == 0) engine::Log::Info("Notification: " + n.title + ": " + n.body);
  store_.Displayed({item.id, n, desktop_id});
  Raise(NotificationEventKind::Delivered, item.id, &n, desktop_id ? "desktop" : "log");
}

// The event only borrows the notification, and it is null for cancellations and dismissals. For
// delivered and expired ones it points into a local of Update, so a handler that needs it later
// must copy it.
void NotificationService::Raise(NotificationEventKind kind, int id, const Notification* n, std::string_view via) {
  OnEvent->Raise({kind, id, n, via});
}

void NotificationService::Flush() {
  // When loaded_ is false the damaged file may still be at path_, and saving would overwrite it.
  if (!dirty_ || !loaded_) return;
  dirty_ = false;
  std::string error;
  const bool saved = SaveStore(path_, store_, error, data_folder_);
  // One line per run of failures, not one per frame; the schedule stays in memory meanwhile.
  if (!saved && !save_failing_)
    engine::Log::Error("NotificationService: " + error + "; the schedule is kept in memory");
  // A save that succeeds clears this, so the next failure is logged again.
  save_failing_ = !saved;
}

}  // namespace services
