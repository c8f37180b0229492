// The advertising policy tuned remotely: twelve values the ad code reads straight from the fields of
// RemoteConfigControl::instance. Each is cached in the preference store under its own name, pushed
// to the remote-configuration service as a default, and refreshed from the service once per start.
//
// A value is only taken when it can mean something for its key: a number (whole seconds of at least
// 1 for the timings, at least 0 for the switches and counts), or a boolean. Anything else the server
// or the cache holds (text, null, a list, a non-finite or out-of-range number) leaves the key at the
// value it had, default or last good, with one warning naming the key, and is never cached.
//
// A run's designer override ("--set RemoteConfigControl.show_mrec=false") holds for that run over
// the cache and the server; the cache keeps following the server meanwhile.
// Frame-loop thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/EngineLocal.h"
#include "services/remoteconfig/RemoteConfig.h"

class RemoteConfigControl : public engine::Component {
  MIXSTAGE_COMPONENT(RemoteConfigControl, "RemoteConfigControl")
 public:
  // The component created last (no duplicate check).
  static inline engine::EngineHandle<RemoteConfigControl> instance;
  // The instance's values, or the creation values when there is no instance (a scene without one).
  static const RemoteConfigControl& Values();

  // The twelve values; the same text is the field, the preference key and the remote key.
  int appOpenAds = 1;
  int time_load_startapp = 6;
  int ads_interval_android = 25;
  int collap_on_off = 1;
  int collap_capping = 30;
  int event_on_off = 1;
  bool localization = false;
  bool show_native = true;
  bool show_mrec = false;
  int time_show_collap = 5;
  int time_reload_collap = 25;
  bool mrec_collap_on_off = true;

  // Runs at the end of every FetchComplete, whatever the outcome.
  std::function<void()> OnFetchDone;
  // Fetched values have been copied into the fields.
  bool isDataFetched = false;

  // The services are usable: load the cache, push the defaults, fetch.
  void InitializeRemoteConfig();
  // Each field from the preference store, or the cache default when the key is not stored.
  void LoadData();
  // Every field into the preference store (booleans as 1 / 0).
  void SaveData();
  void FetchDataAsync();
  void FetchComplete(services::FetchOutcome outcome);
  // Copies the service's current values into the fields, then the cache.
  void RefrectProperties();

  void Fields(engine::FieldVisitor& visitor) override;

  static constexpr size_t kKeyCount = 12;

 protected:
  void Awake() override;

 private:
  // Per key, in table order: the last good value (booleans as 1 / 0) that the cache and the defaults
  // carry, and whether the run overrides the field.
  std::array<int, kKeyCount> _lastGood{};
  std::array<bool, kKeyCount> _pinned{};
};

// A remote number as a 32-bit integer: truncated toward zero, out-of-range values clamped to the
// nearest bound; nothing for not-a-number and the infinities, which no key can mean.
std::optional<int32_t> RemoteNumberToInt(double value);

// Wall-clock seconds since the epoch as "2026-01-01 00:00:05 UTC".
std::string FormatUtc(double seconds);
