/*
 * Keeps the notification schedule in memory and turns it to and from JSON text on disk. The
 * store's methods hold the pending list in delivery order and give out identifiers; saving writes
 * the whole store as text and replaces the file. Loading goes the other way: a bounded read, a
 * parse, then a check of the members, and the caller's store is replaced only once the whole text
 * is accepted. The members written and the checks made on reading must change together, or a saved
 * schedule would be refused when next loaded.
 */
#include "services/notifications/NotificationStore.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/JsonRead.h"
#include "engine/platform/Files.h"

namespace services {
namespace {

using Json = nlohmann::ordered_json;

Json NotificationJson(const Notification& n) {
  Json j = {{"title", n.title},           {"body", n.body},
            {"group", n.group},           {"delivery", engine::FormatLocalTime(n.delivery)},
            {"small_icon", n.small_icon}, {"large_icon", n.large_icon}};
  // Written as null when there is no badge, which ReadNotification takes as none.
  j["badge"] = n.badge ? Json(*n.badge) : Json(nullptr);
  return j;
}

// Reads the members a notification needs; false with `error` naming the member.
bool ReadNotification(const Json& j, Notification& n, std::string& error) {
  // Checked before the conversions below, which throw on a wrong type; the const `[]` also needs
  // the member to exist.
  for (const char* key : {"title", "body", "group", "delivery", "small_icon", "large_icon"})
    if (!j.contains(key) || !j[key].is_string()) return error = std::string("\"") + key + "\" must be text", false;
  n.title = j["title"];
  n.body = j["body"];
  n.group = j["group"];
  n.small_icon = j["small_icon"];
  n.large_icon = j["large_icon"];
  std::optional<engine::LocalTime> at = engine::ParseLocalTime(j["delivery"].get<std::string>());
  if (!at) return error = "\"delivery\" is not a date and time", false;
  n.delivery = *at;
  if (j.contains("badge") && !j["badge"].is_null()) {
    if (!j["badge"].is_number_integer()) return error = "\"badge\" must be a whole number", false;
    n.badge = j["badge"].get<int>();
  }
  return true;
}

// Both ends of the range are allowed, and `out` is written only on success.
bool ReadId(const Json& j, const char* key, int64_t max, int64_t& out, std::string& error) {
  if (!j.contains(key) || !j[key].is_number_integer() || j[key].get<int64_t>() < 1 || j[key].get<int64_t>() > max)
    return error = std::string("\"") + key + "\" must be a whole number from 1 to " + std::to_string(max), false;
  out = j[key].get<int64_t>();
  return true;
}

}  // namespace

// The reference points into `pending`, so it holds only until that list next changes.
const ScheduledNotification& NotificationStore::Add(Notification notification, bool reschedule) {
  ScheduledNotification item{next_id++, std::move(notification), reschedule};
  // Finds the place after everything due at the same time or earlier, so ties stay in the order
  // they were added. With item 1 at 9:00 and item 2 at 10:00, a new item 3 at 9:00 goes between
  // them.
  auto at = std::upper_bound(pending.begin(), pending.end(), item, [](const auto& a, const auto& b) {
    return a.notification.delivery < b.notification.delivery;
  });
  return *pending.insert(at, std::move(item));
}

bool NotificationStore::Cancel(int id) {
  return std::erase_if(pending, [id](const ScheduledNotification& s) { return s.id == id; }) > 0;
}

void NotificationStore::Displayed(DisplayedNotification shown) {
  displayed.push_back(std::move(shown));
  // With 33 records and a limit of 32, the range erased is just the first one, the oldest.
  if (displayed.size() > kDisplayedKept) displayed.erase(displayed.begin(), displayed.end() - kDisplayedKept);
}

std::filesystem::path NotificationStorePath(const std::filesystem::path& data_folder) {
  return data_folder / "Notifications" / "schedule.json";
}

std::string StoreToJson(const NotificationStore& store) {
  Json pending = Json::array(), displayed = Json::array();
  for (const auto& s : store.pending) {
    Json j = {{"id", s.id}};
    j.update(NotificationJson(s.notification));
    j["reschedule"] = s.reschedule;
    pending.push_back(std::move(j));
  }
  for (const auto& d : store.displayed) {
    Json j = {{"id", d.id}};
    j.update(NotificationJson(d.notification));
    j["desktop_id"] = d.desktop_id;
    displayed.push_back(std::move(j));
  }
  return Json{{"next_id", store.next_id}, {"pending", pending}, {"displayed", displayed}}.dump(1) + "\n";
}

bool StoreFromJson(std::string_view text, NotificationStore& store, std::string& error) {
  std::optional<Json> parsed = engine::ParseJsonBounded<Json>(text, error);
  if (!parsed) return false;
  const Json& j = *parsed;
  if (!j.is_object() || !j.contains("pending") || !j["pending"].is_array() || !j.contains("displayed") ||
      !j["displayed"].is_array())
    return error = "not a notification schedule (an object with \"next_id\", \"pending\" and \"displayed\")", false;
  NotificationStore read;
  int64_t next = 0;
  // Read before the lists because it bounds their identifiers: with `next_id` 5 they must be 1 to
  // 4, so Add cannot give out one that is already listed.
  if (!ReadId(j, "next_id", std::numeric_limits<int>::max(), next, error)) return false;
  read.next_id = int(next);
  for (size_t i = 0; i < j["pending"].size(); ++i) {
    const Json& e = j["pending"][i];
    ScheduledNotification s;
    int64_t id = 0;
    std::string why;
    // Both readers fill `why` when they fail, so an empty `why` means the element was not an
    // object.
    if (!e.is_object() || !ReadId(e, "id", read.next_id - 1, id, why) || !ReadNotification(e, s.notification, why))
      return error = "pending[" + std::to_string(i) + "]: " + (why.empty() ? "must be an object" : why), false;
    s.id = int(id);
    s.reschedule = e.value("reschedule", false);
    read.pending.push_back(std::move(s));
  }
  for (size_t i = 0; i < j["displayed"].size(); ++i) {
    const Json& e = j["displayed"][i];
    DisplayedNotification d;
    int64_t id = 0;
    std::string why;
    if (!e.is_object() || !ReadId(e, "id", read.next_id - 1, id, why) || !ReadNotification(e, d.notification, why))
      return error = "displayed[" + std::to_string(i) + "]: " + (why.empty() ? "must be an object" : why), false;
    d.id = int(id);
    // Optional: a missing or negative value leaves the default, and one too large for 32 bits is
    // held at the largest, so 5000000000 becomes 4294967295.
    if (e.contains("desktop_id") && e["desktop_id"].is_number_unsigned())
      d.desktop_id = uint32_t(std::min<uint64_t>(e["desktop_id"].get<uint64_t>(), UINT32_MAX));
    read.displayed.push_back(std::move(d));
  }
  // Kept in delivery order whatever order the file lists them in.
  std::stable_sort(read.pending.begin(), read.pending.end(),
                   [](const auto& a, const auto& b) { return a.notification.delivery < b.notification.delivery; });
  store = std::move(read);
  return true;
}

bool LoadStore(const std::filesystem::path& path, NotificationStore& store, std::string& error,
               const std::filesystem::path& within) {
  // Far more than a month of reminders; a larger file is not one of ours.
  engine::FileRead read =
      engine::ReadFileBounded(path, engine::kLargestSchedule, within.empty() ? path.parent_path() : within);
  // Nothing saved yet counts as success, and whatever `store` held before the call is cleared.
  if (read.missing()) {
    store = {};
    return true;
  }
  if (!read.ok()) return error = read.error, false;
  std::string why;
  if (!StoreFromJson(read.bytes, store, why)) return error = path.string() + ": " + why, false;
  return true;
}

bool SaveStore(const std::filesystem::path& path, const NotificationStore& store, std::string& error,
               const std::filesystem::path& within) {
  std::error_code ec;
  // The error code is not looked at: without the folder the write below fails and gives the reason
  // in `error`.
  std::filesystem::create_directories(path.parent_path(), ec);
  return engine::ReplaceFile(path, StoreToJson(store), error,
                             {.durable = true, .within = within.empty() ? path.parent_path() : within});
}

}  // namespace services
