// JSON form of the user record.
#include "game/data/UserSaveData.h"

#include <cstdio>
#include <ctime>

// The ordered JSON type keeps insertion order, so the sequence of assignments here is the member
// order in the stored text. Themes are stored as numbers, which means renumbering ThemeEnum would
// change the meaning of existing records.
RecordJson WriteRecord(const UserSaveData& record) {
  RecordJson list = RecordJson::array();
  for (const UnlockedThumbSound& entry : record.UnlockedThumbSoundList) {
    RecordJson item = RecordJson::object();
    item["Theme"] = static_cast<int32_t>(entry.Theme);
    item["UnlockedSound"] = entry.UnlockedSound;
    list.push_back(std::move(item));
  }
  RecordJson json = RecordJson::object();
  json["IsNoAd"] = record.IsNoAd;
  json["StartTimeString"] = record.StartTimeString;
  json["IsVibrationOn"] = record.IsVibrationOn;
  json["IsMusicOn"] = record.IsMusicOn;
  json["IsSoundOn"] = record.IsSoundOn;
  json["UnlockedThumbSoundList"] = std::move(list);
  return json;
}

namespace {

bool ReadEntry(const RecordJson& json, UnlockedThumbSound& out, std::string& error) {
  if (!ExpectObject(json, "an entry of UnlockedThumbSoundList", error)) return false;
  // Starts from the entry's current theme, so an entry without a "Theme" member stays at the
  // default Theme1.
  int32_t theme = static_cast<int32_t>(out.Theme);
  if (!ReadMember(json, "Theme", theme, error)) return false;
  if (!ReadMember(json, "UnlockedSound", out.UnlockedSound, error)) return false;
  out.Theme = static_cast<ThemeEnum>(theme);
  return true;
}

}  // namespace

bool ReadRecord(const RecordJson& json, UserSaveData& out, std::string& error) {
  if (!ExpectObject(json, "the user record", error)) return false;
  // Members are read into a copy that replaces the caller's record only at the end, so a failure
  // halfway leaves it unchanged.
  UserSaveData read = out;
  if (!ReadMember(json, "IsNoAd", read.IsNoAd, error) ||
      !ReadMember(json, "StartTimeString", read.StartTimeString, error) ||
      !ReadMember(json, "IsVibrationOn", read.IsVibrationOn, error) ||
      !ReadMember(json, "IsMusicOn", read.IsMusicOn, error) || !ReadMember(json, "IsSoundOn", read.IsSoundOn, error))
    return false;
  if (auto it = json.find("UnlockedThumbSoundList"); it != json.end()) {
    if (!it->is_array()) {
      error = "member UnlockedThumbSoundList is not an array";
      return false;
    }
    // A list that is present replaces the old one entirely, even when empty; an absent list leaves
    // the old entries in place.
    read.UnlockedThumbSoundList.clear();
    for (const RecordJson& item : *it) {
      UnlockedThumbSound entry;
      if (!ReadEntry(item, entry, error)) return false;
      read.UnlockedThumbSoundList.push_back(std::move(entry));
    }
  }
  out = std::move(read);
  return true;
}

std::string GeneralDateTimeText(std::chrono::system_clock::time_point moment) {
  std::time_t t = std::chrono::system_clock::to_time_t(moment);
  std::tm local{};
  localtime_r(&t, &local);
  // Maps the 24-hour clock to 12 hours: 0 becomes 12 (AM), 12 stays 12 (PM) and 18 becomes 6 (PM).
  int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  char text[64];
  // tm_mon counts from 0 and tm_year from 1900, hence the offsets. Only minutes and seconds are
  // padded to two digits.
  std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d:%02d %s", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900,
                hour12, local.tm_min, local.tm_sec, local.tm_hour < 12 ? "AM" : "PM");
  return text;
}
