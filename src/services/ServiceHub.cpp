// The hub sits among the engine's shared assets, so it belongs to one engine and goes with it.
#include "services/ServiceHub.h"

#include <chrono>
#include <set>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "services/ads/AdBehaviour.h"
#include "services/ads/AdManagerNetwork.h"
#include "services/ads/MediationNetwork.h"
#include "services/analytics/Analytics.h"
#include "services/http/HttpClient.h"
#include "services/overlay/ServiceOverlay.h"
#include "services/remoteconfig/RemoteConfigService.h"
#include "services/review/ReviewService.h"

namespace services {
namespace {

constexpr const char* kHubPath = "services/hub";
constexpr const char* kRemoteConfigFile = "remote_config.json";
constexpr const char* kAnalyticsFile = "analytics.jsonl";
constexpr const char* kNetworkService = "ad_network";

DependencyStatus Readiness(const ServicesSettingsRead& read) {
  if (!read.found) return DependencyStatus::MissingSettings;
  return read.valid() ? DependencyStatus::Available : DependencyStatus::InvalidSettings;
}

}  // namespace

ServiceHub& ServiceHub::Of(engine::Engine& engine) {
  std::shared_ptr<ServiceHub> hub = engine.resources().Load<ServiceHub>(kHubPath);
  if (!hub) {
    hub = std::make_shared<ServiceHub>(engine);
    engine.resources().AddAsset<ServiceHub>(kHubPath, hub);
  }
  return *hub;
}

ServiceHub::ServiceHub(engine::Engine& engine) : engine_(engine) {
  // Both keep running under a full-screen advertisement that suspends the game: it is theirs.
  engine_.loop().AddHook(engine::FramePhase::Input, this, [this] { Pump(); }, /*while_suspended=*/true);
  engine_.loop().AddHook(engine::FramePhase::Audio, this, [this] { Publish(); }, /*while_suspended=*/true);
  engine_.app().on_quit.Subscribe(this, [this] { Shutdown(); });
}

ServiceHub::~ServiceHub() {
  engine_.loop().RemoveHooks(this);
  engine_.app().on_quit.Unsubscribe(this);
  Shutdown();
  // The networks go before the overlay they show in, the remote configuration before the client.
  review_.reset();
  admanager_.reset();
  mediation_.reset();
  overlay_.reset();
  remote_config_.reset();
  http_.reset();
}

double ServiceHub::WallNow() const {
  if (wall_clock) return wall_clock();
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void ServiceHub::Configure(const std::filesystem::path& file) {
  if (configured_) return;
  configured_ = true;
  if (file.empty()) {
    // A program that never named a settings file (a test of other parts) runs without services.
    settings_ = {};
    engine::Log::Warning("No services settings file: the online services are off");
  } else {
    settings_ = ReadServicesSettings(file, engine_.settings());
    for (const std::string& line : settings_.errors) engine::Log::Error(line);
    if (!settings_.valid()) engine::Log::Warning("Online services are off for this run: their settings are not usable");
  }

  const bool on = settings_.valid();
  const std::filesystem::path data = engine_.paths().persistent_data();
  http_ = std::make_unique<HttpClient>();
  RemoteConfigSettings remote = on ? settings_.settings.remote_config : RemoteConfigSettings{};
  remote_config_ = std::make_unique<RemoteConfigService>(*http_, remote, data / kRemoteConfigFile, Readiness(settings_),
                                                         [this] { return WallNow(); });

  // The creatives sit next to the settings, in the generated content folder.
  std::vector<std::string> creative_errors;
  CreativeBook creatives = LoadCreatives(file.empty() ? std::filesystem::path() : file.parent_path(), creative_errors);
  for (const std::string& line : creative_errors) engine::Log::Warning(line);
  overlay_ = std::make_unique<ServiceOverlay>(engine_, std::move(creatives));
  auto record = [this](std::string_view type, const nlohmann::json& fields) { Record(type, fields); };
  overlay_->record = record;
  auto network_record = [this](std::string_view type, const nlohmann::json& fields) {
    Record(type, fields);
    if (type == "ad") ReportDelivery(fields);
  };
  mediation_ = std::make_unique<MediationNetwork>(*overlay_, network_record, on, settings_.settings.mediation.sdk_key);
  admanager_ = std::make_unique<AdManagerNetwork>(*overlay_, network_record, on);
  // The networks' own lines are in the trace already, as their "ad" records.
  analytics_ = std::make_unique<Analytics>(data / kAnalyticsFile, [this] { return WallNow(); },
                                           [this](std::string_view type, const nlohmann::json& fields) {
                                             if (fields.value("service", "") != kNetworkService) Record(type, fields);
                                           });
  review_ = std::make_unique<ReviewService>(engine_, *overlay_, settings_.settings.store_page);

  // The behaviour: the settings file's, then what was asked for before the networks existed.
  ads_ = on ? settings_.settings.ads : AdsBehaviour{};
  std::vector<nlohmann::json> early = std::move(early_changes_);
  early_changes_.clear();
  for (const nlohmann::json& change : early)
    if (std::string why = ChangeAdBehaviour(change); !why.empty()) engine::Log::Error("Ads: " + why);
  seed_ = ads_.seed ? ads_.seed : run_seed.value_or(1);
  mediation_->Seed(seed_);
  admanager_->Seed(seed_);
  std::seed_seq device_seed{seed_, 3003u};
  uint32_t device_first = 0;
  device_seed.generate(&device_first, &device_first + 1);
  device_random_.seed(device_first);
  overlay_->resume_delay = [this] { return Spread(0, ads_.resume_seconds, device_random_); };
  overlay_->device_pause = ads_.device_pause;
  ApplyBehaviour();
  if (on) {
    engine::Log::Info("Ads: the simulated networks draw from seed " + std::to_string(seed_) +
                      (ads_.device_pause ? "; a full-screen advertisement suspends the game" : ""));
    analytics_->LogNetwork("session_start", {{"seed", seed_}, {"device_pause", ads_.device_pause}});
  }
}

void ServiceHub::ApplyBehaviour() {
  mediation_->SetBehaviour(ads_.mediation);
  admanager_->SetBehaviour(ads_.admanager);
}

void ServiceHub::ReportDelivery(const nlohmann::json& fields) {
  static const std::set<std::string> kReported = {"load", "loaded", "failed", "show", "show_failed", "impression",
                                                  "paid", "click", "close", "expired"};
  const std::string event = fields.value("event", "");
  if (!analytics_ || !kReported.contains(event)) return;
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  for (const char* key : {"network", "format", "unit", "placement", "value_micros", "code", "reason"})
    if (fields.contains(key)) line[key] = fields[key];
  analytics_->LogNetwork(event, line);
}

ServiceOverlay& ServiceHub::overlay() { return *Ready().overlay_; }

MediationNetwork& ServiceHub::simulated_mediation() { return *Ready().mediation_; }

AdManagerNetwork& ServiceHub::simulated_admanager() { return *Ready().admanager_; }

MediationSdk& ServiceHub::mediation() { return simulated_mediation(); }

AdManagerSdk& ServiceHub::admanager() { return simulated_admanager(); }

Toasts& ServiceHub::toasts() { return overlay(); }

Analytics& ServiceHub::analytics_file() { return *Ready().analytics_; }

AnalyticsSink& ServiceHub::analytics() { return analytics_file(); }

InAppReview& ServiceHub::review() { return *Ready().review_; }

ServiceHub& ServiceHub::Ready() {
  if (!configured_) Configure({});
  return *this;
}

std::string ServiceHub::ChangeAdBehaviour(const nlohmann::json& change) {
  if (!change.is_object()) return "takes {\"networks\": \"plain\", \"mediation\": {...}, \"admanager\": {...}}";
  nlohmann::json rest = change;
  AdsBehaviour next = ads_;
  if (change.contains("networks") && change["networks"] == "shipped") {
    // The settings file's networks (plain until it is read).
    const AdsBehaviour shipped = configured_ && settings_.valid() ? settings_.settings.ads : AdsBehaviour{};
    next.mediation = shipped.mediation;
    next.admanager = shipped.admanager;
    next.resume_seconds = shipped.resume_seconds;
    rest.erase("networks");
  } else if (change.contains("networks") && change["networks"] != "plain") {
    return "networks takes \"plain\" or \"shipped\"";
  }
  for (auto& [key, value] : rest.items())
    if (key != "networks" && key != "resume_seconds" && !AdNetworkFromName(key))
      return "unknown member \"" + key + "\" (networks, mediation, admanager or resume_seconds)";
  // Checked on a copy first, so a bad change leaves the networks as they were.
  if (std::string why = ApplyAdsChange(rest, next); !why.empty()) return why;
  ads_ = next;
  if (!configured_) {
    early_changes_.push_back(change);
    return "";
  }
  ApplyBehaviour();
  return "";
}

void ServiceHub::SettleNetworks() {
  if (!configured_) return;
  mediation_->Settle();
  admanager_->Settle();
}

const ServicesSettingsRead& ServiceHub::settings() { return Ready().settings_; }

HttpClient& ServiceHub::http() { return *Ready().http_; }

RemoteConfigService& ServiceHub::remote_config_service() { return *Ready().remote_config_; }

RemoteConfig& ServiceHub::remote_config() { return remote_config_service(); }

void ServiceHub::Pump() {
  if (!configured_ || shut_down_) return;
  // A suspended game hears nothing until it runs again; the networks and what they show go on.
  const bool suspended = engine_.app().suspended();
  if (!suspended) {
    if (!hold_answers || std::exchange(hand_over_, false)) http_->Poll();
    remote_config_->Pump();
  }
  if (!networks_before_overlay) overlay_->Pump();
  // The networks' clock is the real-time clock: simulated in the simulator, the wall in the window.
  const double now = engine_.time().real_time;
  const bool hold = engine_.app().suspended();
  mediation_->Collect(now, hold);
  admanager_->Collect(now, hold);
  if (networks_before_overlay) overlay_->Pump();
  if (!engine_.app().suspended()) review_->Pump();
}

void ServiceHub::Publish() {
  if (!configured_ || shut_down_) return;
  // The next frame is expected one frame's length from now (exactly so in the simulator).
  const engine::Time& t = engine_.time();
  const double horizon = t.real_time + t.real_delta_time;
  mediation_->Publish(horizon);
  admanager_->Publish(horizon);
}

void ServiceHub::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  if (analytics_ && settings_.valid()) analytics_->LogNetwork("session_end", nlohmann::ordered_json::object());
  if (mediation_) mediation_->Stop();
  if (admanager_) admanager_->Stop();
}

}  // namespace services
