// The online services' settings: the ad networks' key and ad unit identifiers, how the simulated
// networks behave, the remote configuration's address and the store page, read from one designer
// file (services.json) with "--set Services.<section>.<field>=value" overrides. Keys are secrets: no
// error line quotes one.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "services/ads/AdBehaviour.h"

namespace engine {
class Settings;
}

namespace services {

// The prefix of the run's setting overrides that reach this file ("Services.remote_config.address").
inline constexpr std::string_view kServicesSettingPrefix = "Services.";

struct MediationSettings {
  std::string sdk_key;  // 86 letters, digits, '-' or '_'
  // Ad unit identifiers, 16 lower-case hexadecimal digits each.
  std::string interstitial_unit, rewarded_unit, banner_unit, mrec_unit;
};

struct AdManagerSettings {
  // Ad unit identifiers: printable text without spaces.
  std::string app_open_unit, interstitial_unit, banner_unit, native_unit;
};

struct RemoteConfigSettings {
  std::string address;  // http(s) address of the key -> value document; empty: no server
  double timeout_seconds = 10;
  size_t max_bytes = 65536;
};

struct ServicesSettings {
  MediationSettings mediation;
  AdManagerSettings admanager;
  // The optional "ads" section, as ApplyAdsChange reads it: without one, the networks are plain.
  AdsBehaviour ads;
  RemoteConfigSettings remote_config;
  std::string store_page;  // the address "open the store page" opens
};

// What reading the settings found.
struct ServicesSettingsRead {
  ServicesSettings settings;
  bool found = false;  // the file exists
  // "<file>: <field>: <why>" ("--set Services.<field>: <why>" for an override's value), one line
  // each; empty when valid.
  std::vector<std::string> errors;
  bool valid() const { return found && errors.empty(); }
};

// Reads `file` and applies the "Services." overrides of `overrides`. Every problem (unreadable or
// malformed file, unknown or missing field, a value of the wrong form) is one line naming the file
// and the field; the fields that were good are still filled in.
ServicesSettingsRead ReadServicesSettings(const std::filesystem::path& file, const engine::Settings& overrides);

// Whether `name` ("mediation.sdk_key", "store_page": a setting's name after the prefix) is a field of
// services.json. The run's overrides are checked by name before anything starts; their values are
// checked where the file is read, so a refused value turns the services off and the game plays on.
bool IsServicesField(std::string_view name);

// Checks settings built in code (tests); the same rules as the file, the errors named after `source`.
std::vector<std::string> ValidateServicesSettings(const ServicesSettings& settings, std::string_view source);

// A secret fit for a log line: its first four characters and its length.
std::string MaskSecret(std::string_view secret);

}  // namespace services
