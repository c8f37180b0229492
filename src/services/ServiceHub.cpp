// The hub sits among the engine's shared assets, so it belongs to one engine and goes with it.
#include "services/ServiceHub.h"

#include <chrono>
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
  engine_.loop().AddHook(engine::FramePhase::Input, this, [this] { Pump(); });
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
  mediation_ = std::make_unique<MediationNetwork>(*overlay_, record, on, settings_.settings.mediation.sdk_key);
  admanager_ = std::make_unique<AdManagerNetwork>(*overlay_, record, on);
  analytics_ = std::make_unique<Analytics>(data / kAnalyticsFile, [this] { return WallNow(); }, record);
  review_ = std::make_unique<ReviewService>(engine_, *overlay_, settings_.settings.store_page);
}

ServiceOverlay& ServiceHub::overlay() { return *Ready().overlay_; }

MediationNetwork& ServiceHub::mediation() { return *Ready().mediation_; }

AdManagerNetwork& ServiceHub::admanager() { return *Ready().admanager_; }

Analytics& ServiceHub::analytics() { return *Ready().analytics_; }

ReviewService& ServiceHub::review() { return *Ready().review_; }

ServiceHub& ServiceHub::Ready() {
  if (!configured_) Configure({});
  return *this;
}

std::string ServiceHub::ChangeAdBehaviour(const nlohmann::json& change) {
  Ready();
  if (!change.is_object()) return "takes {\"mediation\": {...}, \"admanager\": {...}}";
  // Checked on copies first, so a bad change leaves both networks as they were.
  for (auto& [name, value] : change.items()) {
    std::optional<AdNetworkKind> kind = AdNetworkFromName(name);
    if (!kind) return "unknown network \"" + name + "\" (mediation or admanager)";
    NetworkBehaviour copy = kind == AdNetworkKind::Mediation ? mediation_->behaviour() : admanager_->behaviour();
    if (std::string why = ApplyBehaviourChange(value, *kind, copy); !why.empty()) return why;
  }
  for (auto& [name, value] : change.items()) {
    AdNetworkBase& network = *AdNetworkFromName(name) == AdNetworkKind::Mediation ? static_cast<AdNetworkBase&>(*mediation_)
                                                                                 : static_cast<AdNetworkBase&>(*admanager_);
    network.ChangeBehaviour(value);
  }
  return "";
}

const ServicesSettingsRead& ServiceHub::settings() { return Ready().settings_; }

HttpClient& ServiceHub::http() { return *Ready().http_; }

RemoteConfigService& ServiceHub::remote_config() { return *Ready().remote_config_; }

void ServiceHub::Pump() {
  if (!configured_ || shut_down_) return;
  if (!hold_answers || std::exchange(hand_over_, false)) http_->Poll();
  remote_config_->Pump();
  if (!networks_before_overlay) overlay_->Pump();
  // The networks' clock is the real-time clock: simulated in the simulator, the wall in the window.
  const double now = engine_.time().real_time;
  mediation_->Tick(now);
  admanager_->Tick(now);
  if (networks_before_overlay) overlay_->Pump();
  review_->Pump();
}

void ServiceHub::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  if (mediation_) mediation_->Stop();
  if (admanager_) admanager_->Stop();
}

}  // namespace services
