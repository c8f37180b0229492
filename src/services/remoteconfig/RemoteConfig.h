// Remote configuration as the game sees it: defaults, a fetch of the current values, activation,
// typed reads and the readiness ("dependency") check. The desktop, the browser and the simulator
// fetch a key -> value JSON object over HTTP (RemoteConfigService, through HttpClient: libcurl on the
// desktop, the browser's own requests on the web); a phone binding wraps the remote-configuration
// SDK. Frame loop only; every completion runs in a later frame, never inside the call that started
// it, and every failure is an outcome (Faulted, with the reason in last_fetch_info), never a throw.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "services/remoteconfig/ConfigValue.h"

namespace services {

// How a fetch ended, as its task would report it.
enum class FetchOutcome { Completed, Faulted, Cancelled };

enum class LastFetchStatus { NoFetchYet, Success, Failure, Pending };

enum class FetchFailureReason {
  None,
  Invalid,    // the server answered with something that is not a JSON object
  Throttled,  // the server asked us to come back later (HTTP 429), or we are still told to wait
  Error,      // no server, no answer, an error status, a timeout, an answer too large
};

// The service's record of its latest fetch.
struct LastFetchInfo {
  LastFetchStatus status = LastFetchStatus::NoFetchYet;
  FetchFailureReason reason = FetchFailureReason::None;
  double throttled_until = 0;  // wall-clock seconds since the epoch; 0 when never throttled; at most a day ahead
  double fetch_time = 0;       // wall-clock seconds of the last successful fetch; 0 when none; never ahead
};

// Whether the services can be used at all.
enum class DependencyStatus { Available, MissingSettings, InvalidSettings, ServiceDisabled, UpdateRequired };

std::string_view FetchOutcomeName(FetchOutcome outcome);
std::string_view LastFetchStatusName(LastFetchStatus status);
std::string_view FetchFailureReasonName(FetchFailureReason reason);
std::string_view DependencyStatusName(DependencyStatus status);
std::optional<DependencyStatus> DependencyStatusFromName(std::string_view name);

class RemoteConfig {
 public:
  virtual ~RemoteConfig() = default;

  // Replaces the defaults (key -> number, boolean or text); takes effect at once.
  virtual void SetDefaults(std::map<std::string, nlohmann::json> defaults) = 0;
  // Asks for the current values unless the last successful fetch is younger than
  // `cache_expiration_seconds` (0: always ask). `done` runs once, in a later frame: Completed after a
  // good answer (or a fresh cache), Faulted on any failure, Cancelled after CancelFetches.
  virtual void Fetch(double cache_expiration_seconds, std::function<void(FetchOutcome)> done) = 0;
  // Ends every fetch in flight; each `done` runs with Cancelled in a later frame.
  virtual void CancelFetches() = 0;
  // The latest fetch's record; Pending while any fetch is in flight.
  virtual LastFetchInfo last_fetch_info() const = 0;
  // Makes the last fetched values the active ones. False when there was nothing newer to activate.
  virtual bool Activate() = 0;
  // The active fetched value of `key`, else its default, else a static one.
  virtual ConfigValue GetValue(std::string_view key) const = 0;
  // Answers, in a later frame, whether the services are usable.
  virtual void CheckDependencies(std::function<void(DependencyStatus)> done) = 0;
};

}  // namespace services
