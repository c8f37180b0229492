// The hub sits among the engine's shared assets, so it belongs to one engine and goes with it.
#include "services/ServiceHub.h"

#include <chrono>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "services/ServiceBackends.h"
#include "services/http/HttpClient.h"

namespace services {
namespace {

constexpr const char* kHubPath = "services/hub";

}  // namespace

// Looks the hub up by path and registers a new one on a miss, so later calls for the same engine
// get the same object. The returned reference relies on the engine's resources keeping their
// shared pointer after the local one goes.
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
  engine_.loop().AddHook(
      engine::FramePhase::Input, this, [this] { Pump(); }, /*while_suspended=*/true);
  engine_.loop().AddHook(
      engine::FramePhase::Audio, this, [this] { Publish(); }, /*while_suspended=*/true);
  engine_.app().on_quit.Subscribe(this, [this] { Shutdown(); });
}

ServiceHub::~ServiceHub() {
  engine_.loop().RemoveHooks(this);
  engine_.app().on_quit.Unsubscribe(this);
  Shutdown();
  // They record through this hub until they are gone.
  backends_.reset();
}

double ServiceHub::WallNow() const {
  if (wall_clock) return wall_clock();
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void ServiceHub::UseBackends(std::unique_ptr<ServiceBackends> backends) {
  if (backends_ || configured_) {
    engine::Log::Error("Services: the backends were chosen already; the hub keeps them");
    return;
  }
  backends_ = std::move(backends);
}

ServiceBackends& ServiceHub::backends() {
  if (!backends_) backends_ = MakePlatformBackends(*this);
  return *backends_;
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
  backends().Start(settings_, file);
}

ServiceHub& ServiceHub::Ready() {
  // Any accessor that goes through here uses up the single Configure. A later Configure(file) is
  // then ignored, so the program must name its file before it first asks for a service.
  if (!configured_) Configure({});
  return *this;
}

const ServicesSettingsRead& ServiceHub::settings() { return Ready().settings_; }

HttpClient& ServiceHub::http() { return Ready().backends_->http(); }
RemoteConfig& ServiceHub::remote_config() { return Ready().backends_->remote_config(); }
MediationSdk& ServiceHub::mediation() { return Ready().backends_->mediation(); }
AdManagerSdk& ServiceHub::admanager() { return Ready().backends_->admanager(); }
Toasts& ServiceHub::toasts() { return Ready().backends_->toasts(); }
AnalyticsSink& ServiceHub::analytics() { return Ready().backends_->analytics(); }
InAppReview& ServiceHub::review() { return Ready().backends_->review(); }

void ServiceHub::SettleNetworks() {
  if (!configured_) return;
  backends_->Settle();
}

void ServiceHub::Pump() {
  if (!configured_ || shut_down_) return;
  // A suspended game hears nothing until it runs again.
  if (!engine_.app().suspended() && (!hold_answers || std::exchange(hand_over_, false))) backends_->http().Poll();
  backends_->Pump();
}

void ServiceHub::Publish() {
  if (!configured_ || shut_down_) return;
  backends_->Publish();
}

void ServiceHub::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  if (configured_) backends_->Stop();
}

}  // namespace services
