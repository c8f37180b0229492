// The freedesktop notification protocol spoken directly over libdbus: a private connection to the
// session bus and blocking calls with a short timeout. libdbus starts no threads of its own.
#include "services/notifications/DesktopNotifications.h"

#include <dbus/dbus.h>

#include <cstdlib>
#include <filesystem>

namespace services {
namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr int kCallMilliseconds = 2000;

// The bus would start a daemon of its own (autolaunch) when none is configured; a game must not.
bool SessionBusConfigured() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

// The text with every byte that is not part of valid UTF-8 replaced by '?': libdbus ends the process
// on a string that is not UTF-8.
std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = n > 0 && i + n <= text.size() && c != 0;
    for (size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(text[i + k]) >> 6) == 2;
    if (ok) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      out += '?';
      ++i;
    }
  }
  return out;
}

// The body as text for a service that reads markup in it: the three characters markup is made of
// are written as entities, so a reminder's text is shown as it stands, never as tags or links.
std::string EscapedMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

class Message {
 public:
  explicit Message(const char* method) : m_(dbus_message_new_method_call(kName, kPath, kName, method)) {}
  ~Message() {
    if (m_) dbus_message_unref(m_);
  }
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;
  DBusMessage* get() const { return m_; }

 private:
  DBusMessage* m_;
};

// The answer to a call, or null with `error` set.
DBusMessage* Call(DBusConnection* bus, const Message& call, std::string& error) {
  DBusError failure;
  dbus_error_init(&failure);
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call.get(), kCallMilliseconds, &failure);
  if (!reply) {
    error = failure.message ? failure.message : "no answer";
    dbus_error_free(&failure);
  }
  return reply;
}

void AppendText(DBusMessageIter* it, const std::string& text) {
  const char* s = text.c_str();
  dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &s);
}

class Freedesktop final : public DesktopNotifications {
 public:
  Freedesktop(DBusConnection* bus, std::string app_name, bool body_markup)
      : bus_(bus), app_name_(ValidUtf8(app_name)), body_markup_(body_markup) {}
  ~Freedesktop() override {
    dbus_connection_close(bus_);
    dbus_connection_unref(bus_);
  }

  uint32_t Show(const Notification& n, std::string& error) override {
    Message call("Notify");
    DBusMessageIter it, actions, hints, entry, value;
    dbus_message_iter_init_append(call.get(), &it);
    const dbus_uint32_t replaces = 0;
    const dbus_int32_t expire = -1;  // the service's default
    AppendText(&it, app_name_);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &replaces);
    AppendText(&it, ValidUtf8(n.large_icon));
    AppendText(&it, ValidUtf8(n.title));
    AppendText(&it, body_markup_ ? EscapedMarkup(ValidUtf8(n.body)) : ValidUtf8(n.body));
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "s", &actions);
    dbus_message_iter_close_container(&it, &actions);
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &hints);
    if (!n.group.empty()) {
      dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
      AppendText(&entry, "category");
      dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &value);
      AppendText(&value, ValidUtf8(n.group));
      dbus_message_iter_close_container(&entry, &value);
      dbus_message_iter_close_container(&hints, &entry);
    }
    dbus_message_iter_close_container(&it, &hints);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &expire);

    DBusMessage* reply = Call(bus_, call, error);
    if (!reply) return 0;
    dbus_uint32_t id = 0;
    DBusError failure;
    dbus_error_init(&failure);
    if (!dbus_message_get_args(reply, &failure, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID)) {
      error = "the notification service gave no identifier";
      dbus_error_free(&failure);
      id = 0;
    }
    dbus_message_unref(reply);
    return id;
  }

  void Close(uint32_t desktop_id) override {
    if (desktop_id == 0) return;
    Message call("CloseNotification");
    const dbus_uint32_t id = desktop_id;
    dbus_message_append_args(call.get(), DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
    // One that is already gone is no error worth reporting.
    std::string ignored;
    if (DBusMessage* reply = Call(bus_, call, ignored)) dbus_message_unref(reply);
  }

 private:
  DBusConnection* bus_;
  std::string app_name_;
  bool body_markup_;
};

// Whether the service reads markup in notification bodies (its "body-markup" capability); a service
// that does not shows the body as plain text, where entities would show as typed.
bool ReadsBodyMarkup(DBusConnection* bus) {
  Message call("GetCapabilities");
  std::string error;
  DBusMessage* reply = Call(bus, call, error);
  // When it cannot say, it is taken to read markup: escaped text shown plain is only untidy.
  if (!reply) return true;
  bool markup = false;
  DBusMessageIter it, caps;
  if (dbus_message_iter_init(reply, &it) && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_ARRAY) {
    dbus_message_iter_recurse(&it, &caps);
    for (; dbus_message_iter_get_arg_type(&caps) == DBUS_TYPE_STRING; dbus_message_iter_next(&caps)) {
      const char* name = nullptr;
      dbus_message_iter_get_basic(&caps, &name);
      if (name && std::string_view(name) == "body-markup") markup = true;
    }
  }
  dbus_message_unref(reply);
  return markup;
}

}  // namespace

std::unique_ptr<DesktopNotifications> ConnectDesktopNotifications(const std::string& app_name, std::string& why) {
  if (!SessionBusConfigured()) {
    why = "there is no session bus";
    return nullptr;
  }
  DBusError failure;
  dbus_error_init(&failure);
  // The address as it is now: libdbus would keep the first one it saw for the whole process.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  DBusConnection* bus = address && *address ? dbus_connection_open_private(address, &failure)
                                            : dbus_bus_get_private(DBUS_BUS_SESSION, &failure);
  if (bus && address && *address && !dbus_bus_register(bus, &failure)) {
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    bus = nullptr;
  }
  if (!bus) {
    why = std::string("the session bus cannot be reached: ") + (failure.message ? failure.message : "");
    dbus_error_free(&failure);
    return nullptr;
  }
  // A bus that goes away must not end the game.
  dbus_connection_set_exit_on_disconnect(bus, FALSE);
  Message probe("GetServerInformation");
  std::string error;
  DBusMessage* reply = Call(bus, probe, error);
  if (!reply) {
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    why = "no notification service answers on the session bus";
    return nullptr;
  }
  dbus_message_unref(reply);
  return std::make_unique<Freedesktop>(bus, app_name, ReadsBodyMarkup(bus));
}

}  // namespace services
