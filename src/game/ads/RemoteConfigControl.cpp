// One table of the twelve keys drives loading, saving, the defaults and the refresh, in table order.
#include "game/ads/RemoteConfigControl.h"

#include <climits>
#include <cmath>
#include <ctime>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "services/ServiceHub.h"

namespace {

// One of `number` and `flag` is set in each row and the other is null. The loops test `number`
// first and otherwise use `flag` unchecked, so a row with neither would dereference a null member
// pointer.
struct Key {
  const char* name;
  int RemoteConfigControl::*number;  // integer keys
  bool RemoteConfigControl::*flag;   // boolean keys
  int cache_default;                 // what loading gives for a key not stored yet (1 / 0 for booleans)
};

// A new value needs its field and a row here; the loops below then pick it up. Renaming a key also
// abandons what was stored under the old name. The cache defaults can differ from the creation
// values: localization and show_mrec are created false but load as true from an empty store.
const Key kKeys[] = {
    {"appOpenAds", &RemoteConfigControl::appOpenAds, nullptr, 1},
    {"time_load_startapp", &RemoteConfigControl::time_load_startapp, nullptr, 6},
    {"ads_interval_android", &RemoteConfigControl::ads_interval_android, nullptr, 25},
    {"collap_on_off", &RemoteConfigControl::collap_on_off, nullptr, 1},
    {"collap_capping", &RemoteConfigControl::collap_capping, nullptr, 30},
    {"event_on_off", &RemoteConfigControl::event_on_off, nullptr, 1},
    {"localization", nullptr, &RemoteConfigControl::localization, 1},
    {"show_native", nullptr, &RemoteConfigControl::show_native, 1},
    {"show_mrec", nullptr, &RemoteConfigControl::show_mrec, 1},
    {"time_show_collap", &RemoteConfigControl::time_show_collap, nullptr, 5},
    {"time_reload_collap", &RemoteConfigControl::time_reload_collap, nullptr, 25},
    {"mrec_collap_on_off", nullptr, &RemoteConfigControl::mrec_collap_on_off, 1},
};

}  // namespace

// The order of the tests matters: not-a-number fails every comparison, and positive infinity would
// otherwise be caught by the upper clamp. The bounds come before the cast because converting an
// out-of-range double to an integer is undefined. Examples: 25.9 gives 25, -1.5 gives -1, 3e9
// gives 2147483647.
int32_t RemoteNumberToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value == INFINITY) return INT32_MIN;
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
    if (k.number)
      visitor.Field(k.name, this->*k.number);
    else
      visitor.Field(k.name, this->*k.flag);
  }
  visitor.Field("isDataFetched", isDataFetched);
}

void RemoteConfigControl::InitializeRemoteConfig() {
  // Loading comes first so that the defaults pushed below carry the cached values, not the
  // creation ones.
  LoadData();
  std::map<std::string, nlohmann::json> defaults;
  // Both branches are wrapped in json so that a boolean stays a boolean; a bare conditional would
  // turn it into an integer.
  for (const Key& k : kKeys) defaults[k.name] = k.number ? nlohmann::json(this->*k.number) : nlohmann::json(this->*k.flag);
  services::ServiceHub::Of(engine()).remote_config().SetDefaults(std::move(defaults));
  engine::Log::Info("RemoteConfig configured and ready!");
  FetchDataAsync();
}

void RemoteConfigControl::LoadData() {
  engine::Prefs& prefs = engine().prefs();
  for (const Key& k : kKeys) {
    // Booleans are stored as integers, and any non-zero number reads as true.
    const int stored = prefs.GetInt(k.name, k.cache_default);
    if (k.number)
      this->*k.number = stored;
    else
      this->*k.flag = stored != 0;
  }
}

void RemoteConfigControl::SaveData() {
  engine::Prefs& prefs = engine().prefs();
  for (const Key& k : kKeys) prefs.SetInt(k.name, k.number ? this->*k.number : (this->*k.flag ? 1 : 0));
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
  // The outcome is only logged. What happens to the values depends on the status in
  // last_fetch_info below.
  switch (outcome) {
    case services::FetchOutcome::Cancelled: engine::Log::Info("Fetch canceled."); break;
    case services::FetchOutcome::Faulted: engine::Log::Info("Fetch encountered an error."); break;
    case services::FetchOutcome::Completed: engine::Log::Info("Fetch completed successfully!"); break;
  }
  services::RemoteConfigService& service = services::ServiceHub::Of(engine()).remote_config();
  const services::LastFetchInfo info = service.last_fetch_info();
  switch (info.status) {
    case services::LastFetchStatus::Pending: engine::Log::Info("Latest Fetch call still pending."); break;
    case services::LastFetchStatus::Failure:
      if (info.reason == services::FetchFailureReason::Throttled)
        engine::Log::Info("Fetch throttled until " + FormatUtc(info.throttled_until));
      else if (info.reason == services::FetchFailureReason::Error)
        engine::Log::Info("Fetch failed for unknown reason");
      break;
    case services::LastFetchStatus::Success:
      // Activation comes before RefrectProperties, which reads the service's current values
      // through GetValue.
      service.Activate();
      engine::Log::Info("Remote data loaded and ready (last fetch time " + FormatUtc(info.fetch_time) + ").");
      RefrectProperties();
      break;
    case services::LastFetchStatus::NoFetchYet: break;
  }
  // Called after the fields are refreshed, so on success a listener already sees the new values.
  // The test is needed because calling an empty std::function throws.
  if (OnFetchDone) OnFetchDone();
}

void RemoteConfigControl::RefrectProperties() {
  services::RemoteConfigService& service = services::ServiceHub::Of(engine()).remote_config();
  for (const Key& k : kKeys) {
    const services::ConfigValue value = service.GetValue(k.name);
    if (k.number)
      this->*k.number = RemoteNumberToInt(value.AsNumber());
    else
      this->*k.flag = value.AsBool();
  }
  // Saved once all fields are copied, so the next start's LoadData begins with these values even
  // before its own fetch completes.
  SaveData();
  isDataFetched = true;
}
