#include "services/notifications/DesktopNotifications.h"

#include <libnotify/notify.h>

#include <cstdlib>
#include <filesystem>

namespace services {
namespace {

// GLib would start a bus of its own (dbus-launch) when none is configured; a game must not.
bool SessionBusConfigured() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

std::string TakeMessage(GError* error) {
  std::string text = error && error->message ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

class Freedesktop final : public DesktopNotifications {
 public:
  uint32_t Show(const Notification& n, std::string& error) override {
    NotifyNotification* shown = notify_notification_new(n.title.c_str(), n.body.c_str(),
                                                        n.large_icon.empty() ? nullptr : n.large_icon.c_str());
    if (!n.group.empty()) notify_notification_set_category(shown, n.group.c_str());
    GError* failure = nullptr;
    uint32_t id = 0;
    if (notify_notification_show(shown, &failure)) {
      gint value = 0;
      g_object_get(shown, "id", &value, nullptr);
      id = value > 0 ? uint32_t(value) : 0;
      if (id == 0) error = "the notification service gave no identifier";
    } else {
      error = TakeMessage(failure);
    }
    g_object_unref(shown);
    return id;
  }

  void Close(uint32_t desktop_id) override {
    if (desktop_id == 0) return;
    NotifyNotification* shown = notify_notification_new("", nullptr, nullptr);
    g_object_set(shown, "id", gint(desktop_id), nullptr);
    GError* failure = nullptr;
    // One that is already gone is no error worth reporting.
    if (!notify_notification_close(shown, &failure) && failure) g_error_free(failure);
    g_object_unref(shown);
  }
};

}  // namespace

std::unique_ptr<DesktopNotifications> ConnectDesktopNotifications(const std::string& app_name, std::string& why) {
  if (!SessionBusConfigured()) {
    why = "there is no session bus";
    return nullptr;
  }
  if (!notify_is_initted() && !notify_init(app_name.c_str())) {
    why = "the notification library could not start";
    return nullptr;
  }
  char *name = nullptr, *vendor = nullptr, *version = nullptr, *spec_version = nullptr;
  if (!notify_get_server_info(&name, &vendor, &version, &spec_version)) {
    why = "no notification service answers on the session bus";
    return nullptr;
  }
  g_free(name);
  g_free(vendor);
  g_free(version);
  g_free(spec_version);
  return std::make_unique<Freedesktop>();
}

}  // namespace services
