// The online services of one engine, set up together from services.json: the HTTP client, remote
// configuration, the two ad networks and what they show, analytics and attribution, and the review
// flow. It lives with the engine (one per engine, no global) and pumps the services' completions once
// a frame, at the start of the frame, on the frame loop; late in each frame it lets the services'
// own work run on to the next frame (see AdNetworkThread).
//
// Which implementations those are is not the hub's business: it runs the ServiceBackends its
// composition gives it (UseBackends), else the ones this program was built with
// (MakePlatformBackends). The game asks for the interfaces only; the stand-ins' own controls, for
// the simulator and the tests, are on StandInServices (README.md).
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "services/ServicesSettings.h"

namespace engine {
class Engine;
}

namespace services {

class HttpClient;
class RemoteConfig;
class MediationSdk;
class AdManagerSdk;
class Toasts;
class AnalyticsSink;
class InAppReview;
class ServiceBackends;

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

  // The implementations behind those interfaces. Before Configure and before anything asked for
  // them: later the hub keeps the ones it has (and logs an error).
  void UseBackends(std::unique_ptr<ServiceBackends> backends);
  // The backends (the platform's made now if the composition gave none); started by Configure.
  ServiceBackends& backends();

  engine::Engine& engine() { return engine_; }

  // The run's own seed (the simulator's --seed) for the simulated services' draws; set before
  // Configure. A seed in the settings file wins; without either, the draws start from 1.
  std::optional<uint32_t> run_seed;

  // Frame loop: waits until the services' threads are done with what they are doing, so whatever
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
  // Late in the frame: the services' threads run on to the next frame's time.
  void Publish();
  // This hub, configured without a settings file if nobody configured it yet.
  ServiceHub& Ready();

  engine::Engine& engine_;
  bool configured_ = false;
  bool shut_down_ = false;
  bool hand_over_ = false;
  ServicesSettingsRead settings_;
  std::unique_ptr<ServiceBackends> backends_;
};

}  // namespace services
