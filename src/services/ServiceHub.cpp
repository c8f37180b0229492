// The hub sits among the engine's shared assets, so it belongs to one engine and goes with it.
#include "services/ServiceHub.h"

#include <chrono>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "services/http/HttpClient.h"
#include "services/remoteconfig/RemoteConfigService.h"

namespace services {
namespace {

constexpr const char* kHubPath = "services/hub";
constexpr const char* kRemoteConfigFile = "remote_config.json";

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
  // The remote configuration goes before the client: it cancels its transfers there.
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
    settings_ = {};
    settings_.errors.push_back("no services settings file: online services are off");
  } else {
    settings_ = ReadServicesSettings(file, engine_.settings());
  }
  for (const std::string& line : settings_.errors) engine::Log::Error(line);
  if (!settings_.valid()) engine::Log::Warning("Online services are off for this run: their settings are not usable");

  http_ = std::make_unique<HttpClient>();
  RemoteConfigSettings remote = settings_.valid() ? settings_.settings.remote_config : RemoteConfigSettings{};
  remote_config_ = std::make_unique<RemoteConfigService>(*http_, remote, engine_.paths().persistent_data() / kRemoteConfigFile,
                                                         Readiness(settings_), [this] { return WallNow(); });
}

const ServicesSettingsRead& ServiceHub::settings() {
  if (!configured_) Configure({});
  return settings_;
}

HttpClient& ServiceHub::http() {
  if (!configured_) Configure({});
  return *http_;
}

RemoteConfigService& ServiceHub::remote_config() {
  if (!configured_) Configure({});
  return *remote_config_;
}

void ServiceHub::Pump() {
  if (!configured_ || shut_down_) return;
  http_->Poll();
  remote_config_->Pump();
}

void ServiceHub::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
}

}  // namespace services
