// The desktop notification service's state in the data folder: scheduled notifications in delivery
// order and those delivered since, in one JSON file rewritten whole (through a temporary file, so a
// killed process leaves the old or the new file, never half of one).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "services/notifications/Notification.h"

namespace services {

struct NotificationStore {
  int next_id = 1;
  std::vector<ScheduledNotification> pending;    // by delivery time, then by identifier
  std::vector<DisplayedNotification> displayed;  // oldest first, the most recent kDisplayedKept

  // Adds in delivery order under a new identifier; returns the stored copy.
  const ScheduledNotification& Add(Notification notification, bool reschedule);
  // Removes the pending notification with that identifier; false when there is none.
  bool Cancel(int id);
  // Records a delivery, dropping the oldest record past the limit.
  void Displayed(DisplayedNotification shown);
};

// Delivered notifications remembered for "opened from" and dismissal.
inline constexpr size_t kDisplayedKept = 32;

// The file under a data folder.
std::filesystem::path NotificationStorePath(const std::filesystem::path& data_folder);

std::string StoreToJson(const NotificationStore& store);
// False, with one line in `error`, when the text is not a store this program wrote.
bool StoreFromJson(std::string_view text, NotificationStore& store, std::string& error);

// A missing file is an empty store. False with `error` when the file cannot be read (not a regular
// file, too large, a link leading outside `within`, by default the file's folder) or is damaged.
bool LoadStore(const std::filesystem::path& path, NotificationStore& store, std::string& error,
               const std::filesystem::path& within = {});
// False with `error` when the file cannot be written (a full disk, a link leading outside `within`);
// the previous file then stays as it was.
bool SaveStore(const std::filesystem::path& path, const NotificationStore& store, std::string& error,
               const std::filesystem::path& within = {});

}  // namespace services
