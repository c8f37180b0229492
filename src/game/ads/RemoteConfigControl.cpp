// One table of the twelve keys drives loading, saving, the defaults and the refresh, in table order.
#include "game/ads/RemoteConfigControl.h"

#include <climits>
#include <cmath>
#include <ctime>
#include <iterator>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "services/ServiceHub.h"

namespace {

// What a key can mean, and so which values it takes.
enum class Kind {
  Seconds,  // a duration or interval: whole seconds, at least 1
  Count,    // a switch or count: at least 0
  Flag,     // a boolean
};

struct Key {
  const char* name;
  int RemoteConfigControl::*number;  // integer keys
  bool RemoteConfigControl::*flag;   // boolean keys
  int cache_default;                 // what loading gives for a key not stored yet (1 / 0 for booleans)
  Kind kind;
};

const Key kKeys[] = {
    {"appOpenAds", &RemoteConfigControl::appOpenAds, nullptr, 1, Kind::Count},
    {"time_load_startapp", &RemoteConfigControl::time_load_startapp, nullptr, 6, Kind::Seconds},
    {"ads_interval_android", &RemoteConfigControl::ads_interval_android, nullptr, 25, Kind::Seconds},
    {"collap_on_off", &RemoteConfigControl::collap_on_off, nullptr, 1, Kind::Count},
    {"collap_capping", &RemoteConfigControl::collap_capping, nullptr, 30, Kind::Seconds},
    {"event_on_off", &RemoteConfigControl::event_on_off, nullptr, 1, Kind::Count},
    {"localization", nullptr, &RemoteConfigControl::localization, 1, Kind::Flag},
    {"show_native", nullptr, &RemoteConfigControl::show_native, 1, Kind::Flag},
    {"show_mrec", nullptr, &RemoteConfigControl::show_mrec, 1, Kind::Flag},
    {"time_show_collap", &RemoteConfigControl::time_show_collap, nullptr, 5, Kind::Seconds},
    {"time_reload_collap", &RemoteConfigControl::time_reload_collap, nullptr, 25, Kind::Seconds},
    {"mrec_collap_on_off", nullptr, &RemoteConfigControl::mrec_collap_on_off, 1, Kind::Flag},
};
static_assert(std::size(kKeys) == RemoteConfigControl::kKeyCount);

constexpr const char* kSettingPrefix = "RemoteConfigControl.";

// Why a whole number cannot be the key's value; "" when it can.
std::string OutOfRange(const Key& k, int64_t value) {
  if (k.kind == Kind::Seconds && value < 1) return "below 1 s";
  if (k.kind == Kind::Count && value < 0) return "below 0";
  return "";
}

// The served value as the key's stored form (booleans 1 / 0), or why it cannot be.
std::optional<int> Judge(const Key& k, const services::ConfigValue& value, std::string& why) {
  if (k.kind == Kind::Flag) {
    const std::optional<bool> flag = value.Bool();
    if (!flag) why = "not a boolean";
    return flag ? std::optional<int>(*flag ? 1 : 0) : std::nullopt;
  }
  const std::optional<double> number = value.Number();
  if (!number) {
    why = "not a number";
    return std::nullopt;
  }
  const std::optional<int32_t> whole = RemoteNumberToInt(*number);
  if (!whole) {
    why = "not a finite number";
    return std::nullopt;
  }
  why = OutOfRange(k, *whole);
  if (!why.empty()) return std::nullopt;
  return *whole;
}

int FieldOf(const RemoteConfigControl& c, const Key& k) { return k.number ? c.*k.number : (c.*k.flag ? 1 : 0); }

void SetField(RemoteConfigControl& c, const Key& k, int value) {
  if (k.number) c.*k.number = value;
  else c.*k.flag = value != 0;
}

std::string Shown(const Key& k, int value) {
  if (k.kind == Kind::Flag) return value ? "true" : "false";
  return std::to_string(value);
}

}  // namespace

std::optional<int32_t> RemoteNumberToInt(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return int32_t(std::trunc(value));
}

std::string FormatUtc(double seconds) {
  // Rounding down keeps times before the epoch in the right second: -0.5 becomes -1, which prints
  // as 23:59:59 of the previous day, where a plain cast would give 0.
  const std::time_t t = std::time_t(std::floor(seconds));
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

// The reference may point into the live component, so read it at once and do not keep it beyond
// that component's life.
const RemoteConfigControl& RemoteConfigControl::Values() {
  static const RemoteConfigControl kCreationValues;
  const RemoteConfigControl* live = instance.get();
  return live ? *live : kCreationValues;
}

void RemoteConfigControl::Fields(engine::FieldVisitor& visitor) {
  for (const Key& k : kKeys) {
    if (k.number) visitor.Field(k.name, this->*k.number);
    else visitor.Field(k.name, this->*k.flag);
  }
  visitor.Field("isDataFetched", isDataFetched);
}

void RemoteConfigControl::Awake() {
  instance = engine::Handle<RemoteConfigControl>(this);
  // The run's overrides were bound before this wakes; they are the fields' values now.
  const engine::Settings& settings = engine().settings();
  for (size_t i = 0; i < kKeyCount; ++i) {
    const Key& k = kKeys[i];
    _pinned[i] = settings.Has(std::string(kSettingPrefix) + k.name);
    // A designer value no key can mean (in a scene file or an override) is not run with either; the
    // integer keys' creation values are their cache defaults.
    if (const std::string why = OutOfRange(k, FieldOf(*this, k)); !why.empty()) {
      engine::Log::Warning("RemoteConfig: the designer's " + std::string(k.name) + " (" +
                           std::to_string(FieldOf(*this, k)) + ") is " + why + "; using " + Shown(k, k.cache_default));
      SetField(*this, k, k.cache_default);
      _pinned[i] = false;
    }
    _lastGood[i] = FieldOf(*this, k);
  }
}

void RemoteConfigControl::InitializeRemoteConfig() {
  LoadData();
  std::map<std::string, nlohmann::json> defaults;
  // The last good values, not a run's overrides: those are the run's alone.
  for (size_t i = 0; i < kKeyCount; ++i) {
    const Key& k = kKeys[i];
    defaults[k.name] = k.number ? nlohmann::json(_lastGood[i]) : nlohmann::json(_lastGood[i] != 0);
  }
  services::ServiceHub::Of(engine()).remote_config().SetDefaults(std::move(defaults));
  engine::Log::Info("RemoteConfig configured and ready!");
  FetchDataAsync();
}

void RemoteConfigControl::LoadData() {
  engine::Prefs& prefs = engine().prefs();
  for (size_t i = 0; i < kKeyCount; ++i) {
    const Key& k = kKeys[i];
    int stored = prefs.GetInt(k.name, k.cache_default);
    // A cache written before values were checked may hold one no key can mean.
    if (const std::string why = OutOfRange(k, stored); !why.empty()) {
      engine::Log::Warning("RemoteConfig: the cached " + std::string(k.name) + " (" + std::to_string(stored) + ") is " +
                           why + "; using " + Shown(k, k.cache_default));
      stored = k.cache_default;
    }
    _lastGood[i] = stored;
    if (!_pinned[i]) SetField(*this, k, stored);
  }
}

void RemoteConfigControl::SaveData() {
  engine::Prefs& prefs = engine().prefs();
  for (size_t i = 0; i < kKeyCount; ++i) {
    const Key& k = kKeys[i];
    if (!_pinned[i]) _lastGood[i] = FieldOf(*this, k);
    prefs.SetInt(k.name, _lastGood[i]);
  }
}

void RemoteConfigControl::FetchDataAsync() {
  engine::Log::Info("Fetching data...");
  // The completion may come after this component is gone (its scene unloaded): it then does nothing.
  engine::Handle<RemoteConfigControl> self(this);
  services::ServiceHub::Of(engine()).remote_config().Fetch(0, [self](services::FetchOutcome outcome) {
    if (RemoteConfigControl* control = self.get()) control->FetchComplete(outcome);
  });
}

void RemoteConfigControl::FetchComplete(services::FetchOutcome outcome) {
  switch (outcome) {
    case services::FetchOutcome::Cancelled: engine::Log::Info("Fetch canceled."); break;
    case services::FetchOutcome::Faulted: engine::Log::Info("Fetch encountered an error."); break;
    case services::FetchOutcome::Completed: engine::Log::Info("Fetch completed successfully!"); break;
  }
  services::RemoteConfig& service = services::ServiceHub::Of(engine()).remote_config();
  const services::LastFetchInfo info = service.last_fetch_info();
  switch (info.status) {
    case services::LastFetchStatus::Pending: engine::Log::Info("Latest Fetch call still pending."); break;
    case services::LastFetchStatus::Failure:
      if (info.reason == services::FetchFailureReason::Throttled)
        engine::Log::Info("Fetch throttled until " + FormatUtc(info.throttled_until));
      else if (info.reason == services::FetchFailureReason::Error) engine::Log::Info("Fetch failed for unknown reason");
      break;
    case services::LastFetchStatus::Success:
      service.Activate();
      engine::Log::Info("Remote data loaded and ready (last fetch time " + FormatUtc(info.fetch_time) + ").");
      RefrectProperties();
      break;
    case services::LastFetchStatus::NoFetchYet: break;
  }
  if (OnFetchDone) OnFetchDone();
}

void RemoteConfigControl::RefrectProperties() {
  services::RemoteConfig& service = services::ServiceHub::Of(engine()).remote_config();
  for (size_t i = 0; i < kKeyCount; ++i) {
    const Key& k = kKeys[i];
    const services::ConfigValue served = service.GetValue(k.name);
    if (served.source() == services::ConfigSource::Static) continue;  // neither served nor a default
    std::string why;
    const std::optional<int> value = Judge(k, served, why);
    if (!value) {
      // The value itself is not repeated: it is the server's text, of any length.
      engine::Log::Warning("RemoteConfig: ignoring the served " + std::string(k.name) + " (" + why + "); it stays " +
                           Shown(k, _lastGood[i]));
      continue;
    }
    _lastGood[i] = *value;
    if (!_pinned[i]) SetField(*this, k, *value);
  }
  SaveData();
  isDataFetched = true;
}
