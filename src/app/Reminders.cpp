// `mixstage reminders`: prints the reminder notifications scheduled in a data folder, in delivery order.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/Commands.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/Paths.h"
#include "services/notifications/NotificationStore.h"

namespace mixstage {
namespace {

// The length of the UTF-8 sequence at the start of `text`, or 0 when it is not a valid one.
size_t Utf8Length(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char c = byte(0);
  const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((byte(k) >> 6) != 2) return 0;
  if (n == 2 && c < 0xc2) return 0;  // an overlong form of a 7-bit character
  return n;
}

// Text from the schedule as it may go to a terminal: control characters (which would move the
// cursor, change colours or retitle the window) and bytes that are not UTF-8 are written as \xNN or
// \u00NN escapes, and a backslash as two, so what is shown is exactly what the file holds.
std::string ForTerminal(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t n = Utf8Length(text.substr(i));
    if (n == 1 && c >= 0x20 && c != 0x7f && c != '\\') {
      out += char(c);
    } else if (n == 1 && c == '\\') {
      out += "\\\\";
    } else if (n == 1) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (n == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0) {
      // U+0080 to U+009F: the C1 controls, which some terminals obey as escape sequences.
      const unsigned char d = static_cast<unsigned char>(text[i + 1]);
      out += "\\u00";
      out += kHex[d >> 4];
      out += kHex[d & 15];
    } else if (n == 0) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      i += 1;
      continue;
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  return out;
}

void Print(const std::string& line) { std::fwrite(line.data(), 1, line.size(), stdout); }

}  // namespace

int RunReminders(const RemindersOptions& options) {
  const engine::Paths paths(options.data_dir);
  const std::filesystem::path file = services::NotificationStorePath(paths.persistent_data());
  services::NotificationStore store;
  std::string error;
  if (!services::LoadStore(file, store, error, paths.folder())) {
    std::fprintf(stderr, "mixstage reminders: %s\n", ForTerminal(error).c_str());
    return 1;
  }
  const std::string where = ForTerminal(file.string());
  if (store.pending.empty()) {
    Print("No reminders pending (" + where + ").\n");
    return 0;
  }
  Print(std::to_string(store.pending.size()) + " reminder" + (store.pending.size() == 1 ? "" : "s") + " pending (" +
        where + "):\n");
  for (const services::ScheduledNotification& s : store.pending) {
    const services::Notification& n = s.notification;
    char head[64];
    std::snprintf(head, sizeof head, "%5d  %s  ", s.id, engine::FormatLocalTime(n.delivery).c_str());
    std::string group = ForTerminal(n.group);
    if (group.size() < 10) group.resize(10, ' ');
    Print(head + group + " " + ForTerminal(n.title) + ": " + ForTerminal(n.body) + "\n");
  }
  return 0;
}

}  // namespace mixstage
