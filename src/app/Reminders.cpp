// `mixstage reminders`: prints the reminder notifications scheduled in a data folder, in delivery order.
#include <cstdio>

#include "app/Commands.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/Paths.h"
#include "services/notifications/NotificationStore.h"

namespace mixstage {

// Reads the store file directly, with no engine running. A store that does not load gives exit
// status 1, while an empty one is a normal result and gives 0. Nothing here sorts, so the lines
// follow the order of store.pending.
int RunReminders(const RemindersOptions& options) {
  const engine::Paths paths(options.data_dir);
  const std::filesystem::path file = services::NotificationStorePath(paths.persistent_data());
  services::NotificationStore store;
  std::string error;
  if (!services::LoadStore(file, store, error)) {
    std::fprintf(stderr, "mixstage reminders: %s\n", error.c_str());
    return 1;
  }
  if (store.pending.empty()) {
    std::printf("No reminders pending (%s).\n", file.c_str());
    return 0;
  }
  std::printf("%zu reminder%s pending (%s):\n", store.pending.size(), store.pending.size() == 1 ? "" : "s",
              file.c_str());
  for (const services::ScheduledNotification& s : store.pending) {
    const services::Notification& n = s.notification;
    // The widths are minimums: id 7 prints with four spaces before it, and a group longer than 10
    // characters pushes the title right instead of being cut.
    std::printf("%5d  %s  %-10s %s: %s\n", s.id, engine::FormatLocalTime(n.delivery).c_str(), n.group.c_str(),
                n.title.c_str(), n.body.c_str());
  }
  return 0;
}

}  // namespace mixstage
