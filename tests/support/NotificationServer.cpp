// A stand-in desktop notification service for tests: owns org.freedesktop.Notifications on the session
// bus named by DBUS_SESSION_BUS_ADDRESS, answers as a real one does and writes one line per call to
// the file given as its argument ("notify <app> | <summary> | <body> | <category>", "close <id>").
// It reads markup in bodies unless the file "<call log>.caps" lists other capabilities.
// Runs until it is killed.
#include <dbus/dbus.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Serves notification calls one at a time on a single thread. main opens the call log, claims the
// bus name and waits for traffic, and hands each method call to Answer, which fills a reply, logs
// the call and sends. Notify's arguments are read by position through one moving iterator, so the
// reads and skips must stay in signature order. The log is flushed before the reply is sent, so a
// caller that has its answer can already find the line.
constexpr const char* kInterface = "org.freedesktop.Notifications";

// Returns the string at the iterator and moves past it. An argument of another type gives "" but
// is stepped over too, so the ones after it keep their places.
std::string NextText(DBusMessageIter* it) {
  const char* s = "";
  if (dbus_message_iter_get_arg_type(it) == DBUS_TYPE_STRING) dbus_message_iter_get_basic(it, &s);
  dbus_message_iter_next(it);
  return s;
}

// The "category" hint of a Notify call's hints (a{sv}), or "".
std::string Category(DBusMessageIter* hints) {
  DBusMessageIter entry, value;
  dbus_message_iter_recurse(hints, &entry);
  for (; dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&entry)) {
    DBusMessageIter pair;
    dbus_message_iter_recurse(&entry, &pair);
    if (NextText(&pair) != "category") continue;
    // NextText has moved past the key, so the pair's iterator stands on the variant; recursing
    // reaches the value inside.
    dbus_message_iter_recurse(&pair, &value);
    return NextText(&value);
  }
  return "";
}

void Answer(DBusConnection* bus, DBusMessage* call, FILE* calls, const std::string& caps_file, dbus_uint32_t& next_id) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  DBusMessageIter it;
  dbus_message_iter_init_append(reply, &it);
  if (dbus_message_is_method_call(call, kInterface, "GetServerInformation")) {
    for (const char* s : {"test-server", "tests", "1", "1.2"})
      dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &s);
  } else if (dbus_message_is_method_call(call, kInterface, "GetCapabilities")) {
    // As most desktops do, unless "<call log>.caps" lists others (comma-separated).
    std::string all = "body,body-markup";
    // Opened anew on each call, so a test can change the list while the service runs. An empty
    // file means no capabilities, unlike a missing one, which leaves the default.
    if (FILE* listed = std::fopen(caps_file.c_str(), "r")) {
      char line[256] = {};
      all = std::fgets(line, sizeof line, listed) ? line : "";
      std::fclose(listed);
      while (!all.empty() && (all.back() == '\n' || all.back() == '\r')) all.pop_back();
    }
    DBusMessageIter caps;
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "s", &caps);
    // Splits at commas: "body,actions" gives 0 to 4, then 5 to 12, and start becomes 13, past the
    // size of 12. min turns a failed find into the end of the string.
    for (size_t start = 0; start <= all.size();) {
      const size_t comma = std::min(all.find(',', start), all.size());
      const std::string name = all.substr(start, comma - start);
      const char* text = name.c_str();
      if (!name.empty()) dbus_message_iter_append_basic(&caps, DBUS_TYPE_STRING, &text);
      start = comma + 1;
    }
    dbus_message_iter_close_container(&it, &caps);
  } else if (dbus_message_is_method_call(call, kInterface, "Notify")) {
    DBusMessageIter args;
    dbus_message_iter_init(call, &args);
    const std::string app = NextText(&args);
    dbus_message_iter_next(&args);  // replaces_id
    NextText(&args);                // icon
    const std::string summary = NextText(&args), body = NextText(&args);
    dbus_message_iter_next(&args);  // actions
    const std::string category = Category(&args);
    std::fprintf(calls, "notify %s | %s | %s | %s\n", app.c_str(), summary.c_str(), body.c_str(), category.c_str());
    // replaces_id was skipped, so a Notify meant to replace an earlier notification gets a new id
    // as well.
    const dbus_uint32_t id = next_id++;
    dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &id);
  } else if (dbus_message_is_method_call(call, kInterface, "CloseNotification")) {
    dbus_uint32_t id = 0;
    dbus_message_get_args(call, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
    std::fprintf(calls, "close %u\n", id);
  } else {
    dbus_message_unref(reply);
    reply = dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
  }
  std::fflush(calls);
  dbus_connection_send(bus, reply, nullptr);
  dbus_message_unref(reply);
}

}  // namespace

int main(int argc, char** argv) {
  FILE* calls = argc == 2 ? std::fopen(argv[1], "a") : nullptr;
  if (!calls) {
    std::fprintf(stderr, "usage: %s CALL-LOG-FILE\n", argv[0]);
    return 2;
  }
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* bus = dbus_bus_get(DBUS_BUS_SESSION, &error);
  // The bus name is spelt like the interface, so one constant serves both. A name that is already
  // taken sets no error, hence the fixed text below.
  if (!bus || dbus_bus_request_name(bus, kInterface, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
                  DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
    std::fprintf(stderr, "notification server: %s\n", error.message ? error.message : "cannot own the name");
    return 1;
  }
  dbus_uint32_t next_id = 1;
  // One read can bring in several messages, so the inner loop empties the queue before waiting
  // again.
  while (dbus_connection_read_write(bus, -1))
    while (DBusMessage* message = dbus_connection_pop_message(bus)) {
      if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL)
        Answer(bus, message, calls, std::string(argv[1]) + ".caps", next_id);
      dbus_message_unref(message);
    }
  return 0;
}
