// Notifications in a browser: the page's Notification API, used only when the player has allowed
// this page to notify (the page asks on the player's first touch, as browsers require). Otherwise, or
// where the browser has no such API (a page served over plain http on the local network), a show
// fails with the reason and the service writes the reminder to the log.
#include <emscripten.h>

#include "services/notifications/DesktopNotifications.h"

namespace services {
namespace {

// What follows is JavaScript, which the C++ formatter would break.
// clang-format off
EM_JS(int, BrowserNotificationsAvailable, (), { return typeof Notification === 'function' ? 1 : 0; });
EM_JS(int, BrowserNotificationsAllowed, (), {
  return (typeof Notification === 'function' && Notification.permission === 'granted') ? 1 : 0;
});
// Shows one; its number in the page's table of open notifications (never 0), or 0 when it failed.
EM_JS(int, BrowserNotificationShow, (const char* title, const char* body, const char* tag), {
  try {
    var table = Module.mixstageNotifications || (Module.mixstageNotifications = {next: 1, open: {}});
    var n = new Notification(UTF8ToString(title), {body: UTF8ToString(body), tag: UTF8ToString(tag)});
    var id = table.next++;
    table.open[id] = n;
    n.onclose = function() { delete table.open[id]; };
    n.onclick = function() { window.focus(); n.close(); };
    return id;
  } catch (e) {
    return 0;
  }
});
EM_JS(void, BrowserNotificationClose, (int id), {
  var table = Module.mixstageNotifications;
  if (table && table.open[id]) table.open[id].close();
});
// clang-format on

class BrowserNotifications final : public DesktopNotifications {
 public:
  uint32_t Show(const Notification& notification, std::string& error) override {
    if (!BrowserNotificationsAllowed()) {
      error = "the player has not allowed this page to notify";
      return 0;
    }
    const std::string tag = "mixstage-" + notification.group;
    const int id = BrowserNotificationShow(notification.title.c_str(), notification.body.c_str(), tag.c_str());
    if (id == 0) error = "the browser refused the notification";
    return uint32_t(id);
  }
  // Only notifications of this page's run can be closed; the browser keeps no handle across reloads.
  void Close(uint32_t id) override { BrowserNotificationClose(int(id)); }
};

}  // namespace

std::unique_ptr<DesktopNotifications> ConnectDesktopNotifications(const std::string&, std::string& why) {
  if (!BrowserNotificationsAvailable()) {
    why = "this browser has no notifications for this page";
    return nullptr;
  }
  return std::make_unique<BrowserNotifications>();
}

}  // namespace services
