// Showing and closing notifications on the desktop through the freedesktop notification service on
// the session bus (D-Bus). Blocking calls of a few milliseconds; frame-loop thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "services/notifications/Notification.h"

namespace services {

class DesktopNotifications {
 public:
  virtual ~DesktopNotifications() = default;
  // Shows it now; the desktop's identifier, or 0 when it could not be shown (`error` says why).
  virtual uint32_t Show(const Notification& notification, std::string& error) = 0;
  // Closes a notification this or an earlier run showed, if it is still on display.
  virtual void Close(uint32_t desktop_id) = 0;
};

// The session's notification service, or null when there is no session bus or no service answers on
// it (`why` then says which). Never starts a bus of its own.
std::unique_ptr<DesktopNotifications> ConnectDesktopNotifications(const std::string& app_name, std::string& why);

}  // namespace services
