// The reminder kinds by name and the reader of the designer's table of kinds. The reader reports every
// problem before failing, like the catalogue's.
#include "game/notifications/NotificationConfig.h"

#include <algorithm>
#include <array>
#include <climits>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/JsonRead.h"

namespace {

using Json = nlohmann::ordered_json;

// Both lookups scan this table, so a new kind needs a row here before it can be read or written by
// name. The array size must equal the number of rows: a spare element would be value-initialised
// to NONE with an empty name, and an empty string would then be read as NONE.
constexpr std::array<std::pair<NotiType, std::string_view>, 12> kNames = {{
    {NotiType::NONE, "NONE"},
    {NotiType::DAILY_12_AM, "DAILY_12_AM"},
    {NotiType::DAILY_9_PM, "DAILY_9_PM"},
    {NotiType::DAILY_RW_AVAILABLE_12, "DAILY_RW_AVAILABLE_12"},
    {NotiType::DAILY_RW_AVAILABLE_9, "DAILY_RW_AVAILABLE_9"},
    {NotiType::OFFLINE_3_DAY, "OFFLINE_3_DAY"},
    {NotiType::STAGE_REQUIRE_12, "STAGE_REQUIRE_12"},
    {NotiType::STAGE_REQUIRE_9, "STAGE_REQUIRE_9"},
    {NotiType::WEEKEND_11AM, "WEEKEND_11AM"},
    {NotiType::WEEKEND_15PM, "WEEKEND_15PM"},
    {NotiType::WEEKEND_19PM, "WEEKEND_19PM"},
    {NotiType::WEEKEND_22PM, "WEEKEND_22PM"},
}};

// Reads one table entry member by member; each problem is one line naming the entry and the member.
class EntryReader {
 public:
  // Keeps references to the entry and the error list, so both must outlive the reader; only the
  // prefix is its own copy.
  EntryReader(const Json& entry, std::string where, std::vector<std::string>& errors)
      : entry_(entry), where_(std::move(where)), errors_(errors) {}

  // An absent optional member leaves `out` at its default. `required` asks only for presence, so
  // an empty string passes.
  void Text(const char* key, std::string& out, bool required = false) {
    if (const Json* v = Member(key, required)) {
      if (v->is_string()) out = v->get<std::string>();
      else Problem(key, "must be text");
    }
  }
  void Flag(const char* key, bool& out) {
    if (const Json* v = Member(key, false)) {
      if (v->is_boolean()) out = v->get<bool>();
      else Problem(key, "must be true or false");
    }
  }
  void Whole(const char* key, int32_t& out) {
    if (const Json* v = Member(key, false)) {
      // The range is tested in 64 bits before narrowing, so 2147483648 is reported instead of
      // wrapping to a negative id. A number written as 3.0 is a float to the parser and is refused
      // too.
      if (v->is_number_integer() && v->get<int64_t>() >= INT32_MIN && v->get<int64_t>() <= INT32_MAX)
        out = int32_t(v->get<int64_t>());
      else Problem(key, "must be a whole number");
    }
  }
  void Pattern(const char* key, std::vector<int64_t>& out) {
    if (const Json* v = Member(key, false)) {
      bool ok = v->is_array();
      // When the value is not a list, the loop runs over an empty array instead, so a single
      // message covers both a wrong type and a wrong element. An empty list is accepted.
      for (const Json& x : ok ? *v : Json::array()) ok = ok && x.is_number_integer();
      if (ok) out = v->get<std::vector<int64_t>>();
      else Problem(key, "must be a list of whole numbers (milliseconds)");
    }
  }
  void Kind(const char* key, NotiType& out) {
    if (const Json* v = Member(key, true)) {
      // A value that is not text and a name outside kNames both end as nullopt and share one
      // message. "NONE" is in the table and therefore accepted.
      std::optional<NotiType> type = v->is_string() ? NotiTypeFromName(v->get<std::string>()) : std::nullopt;
      if (type) out = *type;
      else Problem(key, "must name a kind of reminder (DAILY_12_AM, WEEKEND_11AM, ...)");
    }
  }
  // Members the reader does not know: a misspelt member must not vanish silently.
  void Unknown(std::initializer_list<std::string_view> known) {
    // A misspelt required member is reported twice: "chanelID" gives a missing channelID and an
    // unknown member.
    for (auto& [key, value] : entry_.items())
      if (std::find(known.begin(), known.end(), key) == known.end())
        errors_.push_back(Where() + "unknown member \"" + engine::ClipForMessage(key) + "\"");
  }

 private:
  const Json* Member(const char* key, bool required) {
    // The presence check has to come first, because operator[] on a const object does not insert a
    // missing key. A member that is present but null is returned, and then fails the caller's type
    // check.
    if (entry_.contains(key)) return &entry_[key];
    if (required) Problem(key, "is missing");
    return nullptr;
  }
  void Problem(const char* key, std::string_view what) {
    errors_.push_back(Where() + "\"" + key + "\" " + std::string(what));
  }
  // With an empty prefix, as for the root object, the message starts directly with the member.
  std::string Where() const { return where_.empty() ? "" : where_ + ": "; }

  const Json& entry_;
  std::string where_;
  std::vector<std::string>& errors_;
};

}  // namespace

std::string_view NameOf(NotiType type) {
  for (auto& [value, name] : kNames)
    if (value == type) return name;
  // NotificationConfigJson writes this empty name for a value outside the table, and Kind refuses
  // it when the table is read back.
  return "";
}

std::optional<NotiType> NotiTypeFromName(std::string_view name) {
  for (auto& [value, each] : kNames)
    if (each == name) return value;
  return std::nullopt;
}

const NotiData* NotificationConfig::FindByType(NotiType type) const {
  // When two entries share a kind, the earlier one wins; the reader does not reject such
  // duplicates. The pointer leads into dataList, so it is valid only until the list changes or the
  // table is released.
  for (const NotiData& data : dataList)
    if (data.NotiType == type) return &data;
  return nullptr;
}

std::shared_ptr<NotificationConfig> ReadNotificationConfig(const Json& root, std::vector<std::string>& errors) {
  // Everything below indexes root["dataList"] on a const value, so its presence and type must be
  // settled here.
  if (!root.is_object() || !root.contains("dataList") || !root["dataList"].is_array()) {
    errors.push_back("must be an object with the list \"dataList\"");
    return nullptr;
  }
  // The caller's list may already hold messages; only those added from here on make this read
  // fail.
  const size_t before = errors.size();
  EntryReader(root, "", errors).Unknown({"dataList"});
  auto config = std::make_shared<NotificationConfig>();
  for (size_t i = 0; i < root["dataList"].size(); ++i) {
    const Json& entry = root["dataList"][i];
    const std::string where = "dataList[" + std::to_string(i) + "]";
    if (!entry.is_object()) {
      errors.push_back(where + ": must be an object");
      // Later entries are still checked after a bad one, so a single run shows the problems of the
      // whole list.
      continue;
    }
    NotiData d;
    // Messages carry the zero-based position, for example: dataList[2]: "channelID" is missing.
    EntryReader r(entry, where, errors);
    r.Text("channelID", d.ChannelID, true);
    r.Text("channelName", d.ChannelName);
    r.Text("channelDes", d.ChannelDes);
    r.Flag("canShowBadge", d.CanShowBadge);
    r.Flag("canBypassDnd", d.CanBypassDnd);
    r.Flag("enableLights", d.EnableLights);
    r.Flag("enableVibration", d.EnableVibration);
    r.Pattern("virationPattern", d.VirationPattern);
    r.Whole("explicitID", d.ExplicitID);
    r.Text("title", d.Title);
    r.Text("content", d.Content);
    r.Text("group", d.Group);
    r.Text("smallIconName", d.SmallIconName);
    r.Text("largeIconName", d.LargeIconName);
    r.Kind("notiType", d.NotiType);
    // This list must match the members read above and those written by NotificationConfigJson. A
    // member read but not listed here would be reported as unknown and fail the whole table.
    r.Unknown({"channelID", "channelName", "channelDes", "canShowBadge", "canBypassDnd", "enableLights",
               "enableVibration", "virationPattern", "explicitID", "title", "content", "group", "smallIconName",
               "largeIconName", "notiType"});
    // An entry with problems is appended too; that does no harm because the check after the loop
    // drops the entire table.
    config->dataList.push_back(std::move(d));
  }
  if (errors.size() != before) return nullptr;
  return config;
}

// Uses the reader's member names, "virationPattern" spelling included, so that its output can be
// read back. The JSON library turns a list of name and value pairs into an object, and the ordered
// type keeps the members in this order.
Json NotificationConfigJson(const NotificationConfig& config) {
  Json list = Json::array();
  for (const NotiData& d : config.dataList)
    list.push_back({{"channelID", d.ChannelID},
                    {"channelName", d.ChannelName},
                    {"channelDes", d.ChannelDes},
                    {"canShowBadge", d.CanShowBadge},
                    {"canBypassDnd", d.CanBypassDnd},
                    {"enableLights", d.EnableLights},
                    {"enableVibration", d.EnableVibration},
                    {"virationPattern", d.VirationPattern},
                    {"explicitID", d.ExplicitID},
                    {"title", d.Title},
                    {"content", d.Content},
                    {"group", d.Group},
                    {"smallIconName", d.SmallIconName},
                    {"largeIconName", d.LargeIconName},
                    {"notiType", std::string(NameOf(d.NotiType))}});
  return Json{{"dataList", list}};
}
