// The online services of one engine, set up together from services.json: the HTTP client, remote
// configuration, the two simulated ad networks and what they show, analytics and attribution, and
// the review sheet. It lives with the engine (one per engine, no global) and pumps the services'
// completions once a frame, at the start of the frame, on the frame loop; late in each frame it lets
// the networks' threads run on to the next frame (see AdNetworkThread).
//
// The networks also report what they deliver (loads and their answers, shows, impressions with
// their value, clicks, closes) to the analytics file, as a network's own reporting would, beside the
// game's events: lines of the "ad_network" service, which `mixstage ads-report` reads.
//
// It is also where the implementations are chosen (Configure builds the stand-ins): the game asks
// for the interfaces only; the stand-ins' own accessors serve the simulator and the tests (README.md).
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "services/ServicesSettings.h"

namespace engine {
class Engine;
}

namespace services {

class HttpClient;
class RemoteConfigService;
class RemoteConfig;
class ServiceOverlay;
class MediationNetwork;
class AdManagerNetwork;
class MediationSdk;
class AdManagerSdk;
class Toasts;
class Analytics;
class AnalyticsSink;
class ReviewService;
class InAppReview;

class ServiceHub {
 public:
  // The hub of `engine`, made (not configured) on first use.
  static ServiceHub& Of(engine::Engine& engine);

  explicit ServiceHub(engine::Engine& engine);
  ~ServiceHub();
  ServiceHub(const ServiceHub&) = delete;
  ServiceHub& operator=(const ServiceHub&) = delete;

  // Reads the settings (`file` with the run's "Services." overrides) and starts the services. Every
  // settings problem is logged as an error; with any, the services run "off": the readiness check
  // names the problem and the ad networks fill nothing. Only the first call counts.
  void Configure(const std::filesystem::path& file);
  bool configured() const { return configured_; }
  // The settings as read (configuring without a file first when needed).
  const ServicesSettingsRead& settings();

  // What the game reaches: each outside service through the interface it sees.
  HttpClient& http();
  RemoteConfig& remote_config();
  MediationSdk& mediation();
  AdManagerSdk& admanager();
  Toasts& toasts();
  AnalyticsSink& analytics();
  InAppReview& review();

  // The stand-ins behind those interfaces, for the program's composition (the simulator's steps) and
  // the services' own tests: what the services show over the game (advertisement views, toasts, the
  // review sheet), and the two simulated networks with their simulation-only controls.
  ServiceOverlay& overlay();
  // The remote configuration over HTTP, with the simulator's control of its readiness check.
  RemoteConfigService& remote_config_service();
  // The analytics file, which also takes the networks' own delivery reports.
  Analytics& analytics_file();
  MediationNetwork& simulated_mediation();
  AdManagerNetwork& simulated_admanager();

  // Changes the simulated networks' behaviour: {"networks": "plain" | "shipped", "mediation": {...},
  // "admanager": {...}, "resume_seconds": s} ("plain" or "shipped", the settings file's, first; each
  // network as ApplyBehaviourChange reads it). "" or what is wrong (nothing changes then). Before
  // Configure, the change is checked now and applied once the networks exist.
  std::string ChangeAdBehaviour(const nlohmann::json& change);
  // The behaviour in force (before Configure: the plain one with the early changes).
  const AdsBehaviour& ad_behaviour() const { return ads_; }

  // The run's own seed (the simulator's --seed); set before Configure. A seed in the settings file
  // wins; without either, the draws start from 1.
  std::optional<uint32_t> run_seed;
  // The seed the networks' draws started from.
  uint32_t seed() const { return seed_; }

  // Frame loop: waits until the networks' threads are done with what they are doing, so whatever
  // their handlers change is settled before the caller looks (the simulator's dumps).
  void SettleNetworks();

  // Wall-clock seconds since the epoch that the services stamp their records with; a deterministic
  // run fixes it. Set it before Configure.
  std::function<double()> wall_clock;
  double WallNow() const;

  // A deterministic run (the simulator) sets this: answers of real servers then wait, however early
  // they come in, until HandOverAnswers, so a server's speed never moves a record to another frame.
  bool hold_answers = false;
  // With hold_answers: the next frame delivers every answer that is in by then.
  void HandOverAnswers() { hand_over_ = true; }

  // When a full-screen advertisement goes, a device tells the application that it is in the
  // foreground again and the network tells of the close in either order; the game must not depend on
  // one. False: the application hears it first (the overlay before the networks in a frame); true:
  // the networks' events come first.
  bool networks_before_overlay = false;

  // Everything observable the services do, as trace records (type, fields); frame loop only.
  engine::Event<std::string_view, const nlohmann::json&> on_record;
  void Record(std::string_view type, const nlohmann::json& fields) { on_record.Raise(type, fields); }

  // Stops the services' threads; nothing is delivered afterwards, and the services stay callable
  // (they accept requests that never complete). Runs on quit; harmless twice.
  void Shutdown();

 private:
  void Pump();
  // Late in the frame: the networks' threads run on to the next frame's time.
  void Publish();
  // Writes the analytics line of a network record worth reporting.
  void ReportDelivery(const nlohmann::json& fields);
  void ApplyBehaviour();
  // This hub, configured without a settings file if nobody configured it yet.
  ServiceHub& Ready();

  engine::Engine& engine_;
  bool configured_ = false;
  bool shut_down_ = false;
  bool hand_over_ = false;
  ServicesSettingsRead settings_;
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
