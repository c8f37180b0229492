// The persisted user record: the three switches, the no-ads flag, when the record was made, and the
// sounds unlocked in each theme. Members are stored in declaration order.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/data/Enums.h"
#include "game/data/RecordJson.h"

// The sounds unlocked in one theme, in unlocking order, without repeats.
struct UnlockedThumbSound {
  ThemeEnum Theme = ThemeEnum::Theme1;
  std::vector<int32_t> UnlockedSound;

  bool operator==(const UnlockedThumbSound&) const = default;
};

struct UserSaveData {
  bool IsNoAd = false;
  // When the record was created; not stored, so it is only set in the run that created the record.
  std::optional<std::chrono::system_clock::time_point> StartTime;
  std::string StartTimeString;
  bool IsVibrationOn = false;
  bool IsMusicOn = false;
  bool IsSoundOn = false;
  // One entry per theme, in the order the entries were added.
  std::vector<UnlockedThumbSound> UnlockedThumbSoundList;

  bool operator==(const UserSaveData&) const = default;
};

// The stored form: every member but StartTime, in declaration order.
RecordJson WriteRecord(const UserSaveData& record);
// Reads a stored record into `out` (which keeps its values for missing members); false with `error`
// set when the JSON is not a user record.
bool ReadRecord(const RecordJson& json, UserSaveData& out, std::string& error);

// The general date-and-time text of a moment in local time, such as "12/23/2026 6:35:54 AM".
std::string GeneralDateTimeText(std::chrono::system_clock::time_point moment);
