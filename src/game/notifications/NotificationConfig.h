// The reminder records: the kinds of reminder, the designer's table of channels and icons per kind
// (an asset set in the scene that holds the reminder manager) and the small records of the scheduler.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/data/GameConfig.h"

enum class NotiType : int32_t {
  NONE = 0,
  DAILY_12_AM = 1,
  DAILY_9_PM = 2,
  DAILY_RW_AVAILABLE_12 = 3,
  DAILY_RW_AVAILABLE_9 = 4,
  OFFLINE_3_DAY = 5,
  STAGE_REQUIRE_12 = 6,
  STAGE_REQUIRE_9 = 7,
  WEEKEND_11AM = 8,
  WEEKEND_15PM = 9,
  WEEKEND_19PM = 10,
  WEEKEND_22PM = 11,
};

// The member's name ("DAILY_12_AM"); "" for other values.
std::string_view NameOf(NotiType type);
std::optional<NotiType> NotiTypeFromName(std::string_view name);

// One kind of reminder: its channel, how the device may present it and its icons.
struct NotiData {
  std::string ChannelID;
  std::string ChannelName;
  std::string ChannelDes;  // the channel's description
  bool CanShowBadge = false;
  bool CanBypassDnd = false;
  bool EnableLights = false;
  bool EnableVibration = false;
  std::vector<int64_t> VirationPattern;
  int32_t ExplicitID = 0;
  std::string Title;
  std::string Content;
  std::string Group;
  std::string SmallIconName;  // icon resource names
  std::string LargeIconName;
  ::NotiType NotiType = ::NotiType::NONE;
};

class NotificationConfig : public GameConfig {
  MIXSTAGE_CONFIG("NotificationConfig")
 public:
  std::vector<NotiData> dataList;

  // The first entry of that kind, or null.
  const NotiData* FindByType(NotiType type) const;
};

// One reminder of a day: its hour and kind.
struct NotiDataConfig {
  NotiDataConfig(NotiType type, int32_t time) : time(time), type(type) {}
  int32_t time;
  NotiType type;
};

// A scheduled month. Kept for saved data's sake; the scheduler stores the month in preferences.
struct ScheduleNotificationProfile {
  int32_t month = 0;
  int32_t year = 0;
};

// The table as designer data: {"dataList": [{"channelID": ..., "notiType": "DAILY_12_AM", ...}]}, kinds
// by name. Reading reports every problem, one line each, and gives nothing when there was one.
std::shared_ptr<NotificationConfig> ReadNotificationConfig(const nlohmann::ordered_json& value,
                                                           std::vector<std::string>& errors);
nlohmann::ordered_json NotificationConfigJson(const NotificationConfig& config);
