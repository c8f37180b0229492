// The remote-configuration service of the desktop, the browser and the simulator (the game sees
// RemoteConfig): defaults set by the game, fetches of a key -> value JSON object from the configured
// address over HTTP, activation of what was fetched, typed reads, and the readiness check. Fetched and activated values and the throttle persist in the data
// folder, so a later start that cannot fetch still has the last activated values; a store that
// cannot be written (a full disk) is said once and the previous copy stays as it was.
//
// Threads: frame loop only. Completions run in Pump (the service's own answers) and in the HTTP
// client's Poll (the server's), both called once a frame, never inside the call that started them.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/remoteconfig/RemoteConfig.h"

#include "engine/platform/Files.h"
#include "services/ServicesSettings.h"
#include "services/http/HttpClient.h"
#include "services/remoteconfig/ConfigValue.h"

namespace services {

class RemoteConfigService final : public RemoteConfig {
 public:
  using Clock = std::function<double()>;  // wall-clock seconds since the epoch

  // `http` must outlive the service. `store_file` keeps fetched and activated values between runs;
  // `readiness` is what the dependency check answers unless forced.
  RemoteConfigService(HttpClient& http, RemoteConfigSettings settings, std::filesystem::path store_file,
                      DependencyStatus readiness, Clock clock = nullptr);
  ~RemoteConfigService() override;
  RemoteConfigService(const RemoteConfigService&) = delete;
  RemoteConfigService& operator=(const RemoteConfigService&) = delete;

  // Replaces the defaults (key -> number, boolean or text); takes effect at once.
  void SetDefaults(std::map<std::string, nlohmann::json> defaults) override;

  // Asks the server for the current values unless the last successful fetch is younger than
  // `cache_expiration_seconds` (0: always ask). `done` runs once, in a later frame: Completed after a
  // good answer (or a fresh cache), Faulted on any failure, Cancelled after CancelFetches. While the
  // server's throttle lasts, no request is made and the fetch fails as throttled.
  void Fetch(double cache_expiration_seconds, std::function<void(FetchOutcome)> done) override;
  // Ends every fetch in flight; each `done` runs with Cancelled in the next Pump.
  void CancelFetches() override;
  // The latest fetch's record; Pending while any fetch is in flight.
  LastFetchInfo last_fetch_info() const override;

  // Makes the last fetched values the active ones (and stores them). False when there was nothing
  // newer to activate.
  bool Activate() override;
  // The active fetched value of `key`, else its default, else a static one.
  ConfigValue GetValue(std::string_view key) const override;

  // Answers, in a later frame, whether the services are usable.
  void CheckDependencies(std::function<void(DependencyStatus)> done) override;
  // Makes the check answer `status` (the simulator); nothing: the real answer again.
  void ForceDependencyStatus(std::optional<DependencyStatus> status) { forced_status_ = status; }

  // Runs the service's own completions queued since the last call (frame loop, once a frame).
  void Pump();

 private:
  struct Stored {
    nlohmann::json fetched = nlohmann::json::object();
    nlohmann::json active = nlohmann::json::object();
    double fetch_time = 0;
    double throttled_until = 0;
    int fetched_generation = 0;
    int active_generation = 0;
  };
  void OnAnswer(const HttpResponse& response, std::function<void(FetchOutcome)> done);
  // Records a result and queues `done` for the next Pump.
  void Complete(FetchFailureReason reason, std::function<void(FetchOutcome)> done);
  void Load();
  void Save();
  double Now() const;

  HttpClient& http_;
  RemoteConfigSettings settings_;
  std::filesystem::path store_file_;
  DependencyStatus readiness_;
  std::optional<DependencyStatus> forced_status_;
  Clock clock_;
  std::map<std::string, nlohmann::json, std::less<>> defaults_;
  Stored stored_;
  LastFetchInfo last_;
  int in_flight_ = 0;
  std::map<HttpClient::RequestId, std::function<void(FetchOutcome)>> requests_;
  std::vector<std::function<void()>> due_;
  engine::WriteFailureNotice save_notice_;
};

}  // namespace services
