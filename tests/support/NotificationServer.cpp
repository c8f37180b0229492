// A stand-in desktop notification service for tests: owns org.freedesktop.Notifications on the session
// bus named by DBUS_SESSION_BUS_ADDRESS, answers as a real one does and writes one line per call to
// the file given as its argument ("notify <app> | <summary> | <body> | <category>", "close <id>").
// Prints "ready" once it owns the name, and runs until it is killed.
#include <gio/gio.h>

#include <cstdio>
#include <string>

namespace {

constexpr const char* kInterface = R"(<node>
  <interface name='org.freedesktop.Notifications'>
    <method name='GetServerInformation'>
      <arg type='s' direction='out'/><arg type='s' direction='out'/>
      <arg type='s' direction='out'/><arg type='s' direction='out'/>
    </method>
    <method name='GetCapabilities'><arg type='as' direction='out'/></method>
    <method name='Notify'>
      <arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>
      <arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>
      <arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/>
    </method>
    <method name='CloseNotification'><arg type='u' direction='in'/></method>
  </interface>
</node>)";

FILE* g_calls = nullptr;
guint32 g_next_id = 1;

void Call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* args,
          GDBusMethodInvocation* invocation, gpointer) {
  const std::string name = method;
  if (name == "GetServerInformation") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "test-server", "tests", "1", "1.2"));
  } else if (name == "GetCapabilities") {
    const gchar* caps[] = {"body", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
  } else if (name == "Notify") {
    const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    guint32 replaces = 0;
    gint32 timeout = 0;
    GVariant *actions = nullptr, *hints = nullptr;
    g_variant_get(args, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints, &timeout);
    const gchar* category = "";
    g_variant_lookup(hints, "category", "&s", &category);
    std::fprintf(g_calls, "notify %s | %s | %s | %s\n", app, summary, body, category);
    std::fflush(g_calls);
    g_variant_unref(actions);
    g_variant_unref(hints);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", g_next_id++));
  } else {
    guint32 id = 0;
    g_variant_get(args, "(u)", &id);
    std::fprintf(g_calls, "close %u\n", id);
    std::fflush(g_calls);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

void Acquired(GDBusConnection*, const gchar*, gpointer) {
  std::printf("ready\n");
  std::fflush(stdout);
}

void Lost(GDBusConnection*, const gchar* name, gpointer loop) {
  std::fprintf(stderr, "notification server: cannot own %s\n", name);
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !(g_calls = std::fopen(argv[1], "a"))) {
    std::fprintf(stderr, "usage: %s CALL-LOG-FILE\n", argv[0]);
    return 2;
  }
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    std::fprintf(stderr, "notification server: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kInterface, nullptr);
  static const GDBusInterfaceVTable vtable = {Call, nullptr, nullptr, {}};
  g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[0], &vtable, nullptr,
                                    nullptr, nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_bus_own_name_on_connection(bus, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE, Acquired, Lost,
                               loop, nullptr);
  g_main_loop_run(loop);
  return 1;
}
