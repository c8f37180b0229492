// Our own implementations of the outside services, as one program's backends: the HTTP client,
// remote configuration over it, the two simulated ad networks and the overlay they show in (with the
// toasts and the review sheet), and the analytics file. The simulated networks also report what they
// deliver (loads and their answers, shows, impressions with their value, clicks, closes) to the
// analytics file, as a network's own reporting would: lines of the "ad_network" service, which
// `mixstage ads-report` reads.
//
// The simulator's steps and the services' tests reach the stand-ins' own controls here, never
// through the hub: StandInServices::Of(hub).
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "services/ServiceBackends.h"
#include "services/ServicesSettings.h"

namespace services {

class HttpClient;
class RemoteConfigService;
class ServiceOverlay;
class MediationNetwork;
class AdManagerNetwork;
class Analytics;
class ReviewService;

class StandInServices final : public ServiceBackends {
 public:
  explicit StandInServices(ServiceHub& hub);
  ~StandInServices() override;

  // The stand-ins of `hub` (its backends made now if it had none); a hub composed with other
  // backends has none, and asking is a fault of the caller (it throws std::logic_error).
  static StandInServices& Of(ServiceHub& hub);

  void Start(const ServicesSettingsRead& read, const std::filesystem::path& file) override;
  HttpClient& http() override;
  RemoteConfig& remote_config() override;
  MediationSdk& mediation() override;
  AdManagerSdk& admanager() override;
  Toasts& toasts() override;
  AnalyticsSink& analytics() override;
  InAppReview& review() override;
  void Pump() override;
  void Publish() override;
  void Settle() override;
  void Stop() override;

  // The stand-ins themselves, the hub configured without a settings file first when nobody
  // configured it: what the services show over the game (advertisement views, toasts, the review
  // sheet), the remote configuration with the simulator's control of its readiness check, the
  // analytics file, and the two simulated networks with their simulation-only controls.
  ServiceOverlay& overlay();
  RemoteConfigService& remote_config_service();
  Analytics& analytics_file();
  MediationNetwork& simulated_mediation();
  AdManagerNetwork& simulated_admanager();

  // Changes the simulated networks' behaviour: {"networks": "plain" | "shipped", "mediation": {...},
  // "admanager": {...}, "resume_seconds": s} ("plain" or "shipped", the settings file's, first; each
  // network as ApplyBehaviourChange reads it). "" or what is wrong (nothing changes then). Before
  // the hub is configured, the change is checked now and applied once the networks exist.
  std::string ChangeAdBehaviour(const nlohmann::json& change);
  // The behaviour in force (before Start: the plain one with the early changes).
  const AdsBehaviour& ad_behaviour() const { return ads_; }
  // The seed the networks' draws started from: the settings file's, else the hub's run_seed, else 1.
  uint32_t seed() const { return seed_; }

 private:
  // The stand-in, once the hub is configured.
  StandInServices& Ready();
  // Writes the analytics line of a network record worth reporting.
  void ReportDelivery(const nlohmann::json& fields);
  void ApplyBehaviour();

  ServiceHub& hub_;
  const ServicesSettingsRead* settings_ = nullptr;
  bool stopped_ = false;
  AdsBehaviour ads_;
  std::vector<nlohmann::json> early_changes_;
  uint32_t seed_ = 1;
  std::mt19937 device_random_;
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<RemoteConfigService> remote_config_;
  std::unique_ptr<ServiceOverlay> overlay_;
  std::unique_ptr<MediationNetwork> mediation_;
  std::unique_ptr<AdManagerNetwork> admanager_;
  std::unique_ptr<Analytics> analytics_;
  std::unique_ptr<ReviewService> review_;
};

}  // namespace services
