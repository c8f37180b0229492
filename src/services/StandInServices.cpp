/*
 * Builds, drives and stops the in-process services behind the hub: HTTP client, remote
 * configuration, overlay, two simulated ad networks, analytics file and review sheet. Start
 * creates them in dependency order, replays the behaviour changes asked for earlier and seeds the
 * random draws; Pump, Publish and Settle then pass the hub's calls on to them, and Stop ends the
 * session once. A network's record goes to the hub and, when it is an "ad" record, on through
 * ReportDelivery to the analytics file. Behaviour changes are checked on a copy of ads_, which
 * holds the behaviour in force, before they reach the networks.
 */
#include "services/StandInServices.h"

#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "services/ServiceHub.h"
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

constexpr const char* kRemoteConfigFile = "remote_config.json";
constexpr const char* kAnalyticsFile = "analytics.jsonl";
constexpr const char* kNetworkService = "ad_network";

// The missing file is tested first: it also leaves an error line, so by valid() alone it would
// pass for invalid settings.
DependencyStatus Readiness(const ServicesSettingsRead& read) {
  if (!read.found) return DependencyStatus::MissingSettings;
  return read.valid() ? DependencyStatus::Available : DependencyStatus::InvalidSettings;
}

}  // namespace

StandInServices::StandInServices(ServiceHub& hub) : hub_(hub) {}

StandInServices::~StandInServices() {
  // The networks go before the overlay they show in, the remote configuration before the client.
  review_.reset();
  // analytics_ is not reset here. It goes with the members after this body, so a network that
  // records something while being destroyed still finds it.
  admanager_.reset();
  mediation_.reset();
  overlay_.reset();
  remote_config_.reset();
  http_.reset();
}

StandInServices& StandInServices::Of(ServiceHub& hub) {
  if (auto* stand_ins = dynamic_cast<StandInServices*>(&hub.backends())) return *stand_ins;
  throw std::logic_error("the services hub runs other backends than the stand-ins");
}

// With unusable settings every object is still built, so the accessors have something to return;
// the networks are told they are off and the remote configuration gets default settings.
void StandInServices::Start(const ServicesSettingsRead& read, const std::filesystem::path& file) {
  // Kept by address, not copied: ChangeAdBehaviour and Stop read it later, so the caller's object
  // must outlive those calls.
  settings_ = &read;
  engine::Engine& engine = hub_.engine();
  const bool on = read.valid();
  const std::filesystem::path data = engine.paths().persistent_data();
  http_ = std::make_unique<HttpClient>();
  RemoteConfigSettings remote = on ? read.settings.remote_config : RemoteConfigSettings{};
  remote_config_ = std::make_unique<RemoteConfigService>(*http_, remote, data / kRemoteConfigFile, Readiness(read),
                                                         [this] { return hub_.WallNow(); });

  // The creatives sit next to the settings, in the generated content folder.
  std::vector<std::string> creative_errors;
  CreativeBook creatives = LoadCreatives(file.empty() ? std::filesystem::path() : file.parent_path(), creative_errors);
  for (const std::string& line : creative_errors) engine::Log::Warning(line);
  overlay_ = std::make_unique<ServiceOverlay>(engine, std::move(creatives));
  auto record = [this](std::string_view type, const nlohmann::json& fields) { hub_.Record(type, fields); };
  overlay_->record = record;
  // The networks are built before analytics_, so a record made during their construction reaches
  // ReportDelivery while that pointer is still null; the check there covers it.
  auto network_record = [this](std::string_view type, const nlohmann::json& fields) {
    hub_.Record(type, fields);
    if (type == "ad") ReportDelivery(fields);
  };
  mediation_ = std::make_unique<MediationNetwork>(*overlay_, network_record, on, read.settings.mediation.sdk_key);
  admanager_ = std::make_unique<AdManagerNetwork>(*overlay_, network_record, on);
  // The networks' own lines are in the trace already, as their "ad" records.
  analytics_ = std::make_unique<Analytics>(
      data / kAnalyticsFile, [this] { return hub_.WallNow(); },
      [this](std::string_view type, const nlohmann::json& fields) {
        if (fields.value("service", "") != kNetworkService) hub_.Record(type, fields);
      });
  review_ = std::make_unique<ReviewService>(engine, *overlay_, read.settings.store_page);

  // The behaviour: the settings file's, then what was asked for before the networks existed.
  ads_ = on ? read.settings.ads : AdsBehaviour{};
  // mediation_ exists by now, so a replayed change goes to the networks instead of back into the
  // queue. Replaying also gives "shipped" its real meaning: when first checked, before the file
  // was read, it could only stand for the plain networks.
  std::vector<nlohmann::json> early = std::move(early_changes_);
  early_changes_.clear();
  for (const nlohmann::json& change : early)
    if (std::string why = ChangeAdBehaviour(change); !why.empty()) engine::Log::Error("Ads: " + why);
  // A seed of 0 in the settings means none was chosen. With ads.seed 7 and run_seed 42 the draws
  // start from 7; with 0 and 42, from 42; with neither, from 1.
  seed_ = ads_.seed ? ads_.seed : hub_.run_seed.value_or(1);
  mediation_->Seed(seed_);
  admanager_->Seed(seed_);
  // The resume delays draw from a generator of their own, so using one does not shift the
  // networks' draws. Mixing in a second number starts it elsewhere than the plain seed would, yet
  // the same seed still repeats the same delays.
  std::seed_seq device_seed{seed_, 3003u};
  uint32_t device_first = 0;
  device_seed.generate(&device_first, &device_first + 1);
  device_random_.seed(device_first);
  // ads_.resume_seconds is read at each call, so a later change counts from the next delay on.
  // device_pause can be copied once, because ChangeAdBehaviour refuses that member.
  overlay_->resume_delay = [this] { return Spread(0, ads_.resume_seconds, device_random_); };
  overlay_->device_pause = ads_.device_pause;
  // Without early changes nothing has handed the networks the settings file's behaviour yet, so
  // this call is needed.
  ApplyBehaviour();
  if (on) {
    engine::Log::Info("Ads: the simulated networks draw from seed " + std::to_string(seed_) +
                      (ads_.device_pause ? "; a full-screen advertisement suspends the game" : ""));
    analytics_->LogNetwork("session_start", {{"seed", seed_}, {"device_pause", ads_.device_pause}});
  }
}

void StandInServices::ApplyBehaviour() {
  mediation_->SetBehaviour(ads_.mediation);
  admanager_->SetBehaviour(ads_.admanager);
}

// Copies a fixed choice of fields, and only those the record has, into an ordered object so that
// the lines keep one field order. Events outside the list stay in the hub's records alone.
void StandInServices::ReportDelivery(const nlohmann::json& fields) {
  static const std::set<std::string> kReported = {"load",       "loaded", "failed", "show",  "show_failed",
                                                  "impression", "paid",   "click",  "close", "expired"};
  const std::string event = fields.value("event", "");
  if (!analytics_ || !kReported.contains(event)) return;
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  for (const char* key : {"network", "format", "unit", "placement", "value_micros", "code", "reason"})
    if (fields.contains(key)) line[key] = fields[key];
  analytics_->LogNetwork(event, line);
}

StandInServices& StandInServices::Ready() {
  hub_.settings();  // configures the hub, which starts these, when nobody did
  return *this;
}

HttpClient& StandInServices::http() { return *http_; }
RemoteConfig& StandInServices::remote_config() { return *remote_config_; }
MediationSdk& StandInServices::mediation() { return *mediation_; }
AdManagerSdk& StandInServices::admanager() { return *admanager_; }
Toasts& StandInServices::toasts() { return *overlay_; }
AnalyticsSink& StandInServices::analytics() { return *analytics_; }
InAppReview& StandInServices::review() { return *review_; }

ServiceOverlay& StandInServices::overlay() { return *Ready().overlay_; }
RemoteConfigService& StandInServices::remote_config_service() { return *Ready().remote_config_; }
Analytics& StandInServices::analytics_file() { return *Ready().analytics_; }
MediationNetwork& StandInServices::simulated_mediation() { return *Ready().mediation_; }
AdManagerNetwork& StandInServices::simulated_admanager() { return *Ready().admanager_; }

// "shipped" is resolved here, because ApplyAdsChange knows only "plain", and is then taken out of
// the change. So {"networks": "shipped", "resume_seconds": 2} restores the file's networks and
// delay, then sets the delay to 2.
std::string StandInServices::ChangeAdBehaviour(const nlohmann::json& change) {
  if (!change.is_object()) return "takes {\"networks\": \"plain\", \"mediation\": {...}, \"admanager\": {...}}";
  nlohmann::json rest = change;
  AdsBehaviour next = ads_;
  if (change.contains("networks") && change["networks"] == "shipped") {
    // The settings file's networks (plain until it is read).
    const AdsBehaviour shipped = settings_ && settings_->valid() ? settings_->settings.ads : AdsBehaviour{};
    next.mediation = shipped.mediation;
    next.admanager = shipped.admanager;
    next.resume_seconds = shipped.resume_seconds;
    rest.erase("networks");
  } else if (change.contains("networks") && change["networks"] != "plain") {
    return "networks takes \"plain\" or \"shipped\"";
  }
  // ApplyAdsChange would also accept "seed" and "device_pause", but Start uses those once, so they
  // are refused here.
  for (auto& [key, value] : rest.items())
    if (key != "networks" && key != "resume_seconds" && !AdNetworkFromName(key))
      return "unknown member \"" + key + "\" (networks, mediation, admanager or resume_seconds)";
  // Checked on a copy first, so a bad change leaves the networks as they were.
  if (std::string why = ApplyAdsChange(rest, next); !why.empty()) return why;
  ads_ = next;
  if (!mediation_) {
    // The change is queued as it was given, not as `rest`, so that "shipped" is still in it when
    // Start replays it. ads_ is already updated, for ad_behaviour().
    early_changes_.push_back(change);
    return "";
  }
  ApplyBehaviour();
  return "";
}

void StandInServices::Pump() {
  engine::Engine& engine = hub_.engine();
  // A suspended game hears nothing until it runs again; the networks and what they show go on.
  if (!engine.app().suspended()) remote_config_->Pump();
  // networks_before_overlay only decides the order; the overlay is pumped once per call either
  // way.
  if (!hub_.networks_before_overlay) overlay_->Pump();
  // The networks' clock is the real-time clock: simulated in the simulator, the wall in the window.
  const double now = engine.time().real_time;
  // The suspended state is asked for afresh at each use, so a change made by the pumps in between
  // counts within the same call.
  const bool hold = engine.app().suspended();
  mediation_->Collect(now, hold);
  admanager_->Collect(now, hold);
  if (hub_.networks_before_overlay) overlay_->Pump();
  if (!engine.app().suspended()) review_->Pump();
}

void StandInServices::Publish() {
  // The next frame is expected one frame's length from now (exactly so in the simulator).
  const engine::Time& t = hub_.engine().time();
  // At real time 10.0 with a last frame of 0.016 seconds, the networks publish up to 10.016.
  const double horizon = t.real_time + t.real_delta_time;
  mediation_->Publish(horizon);
  admanager_->Publish(horizon);
}

void StandInServices::Settle() {
  mediation_->Settle();
  admanager_->Settle();
}

void StandInServices::Stop() {
  // Does nothing on a second call or when Start never ran; the test of mediation_ also guarantees
  // that settings_ is set below.
  if (stopped_ || !mediation_) return;
  stopped_ = true;
  // Written before the networks stop, and under the same validity test as "session_start", so the
  // two lines pair up.
  if (settings_->valid()) analytics_->LogNetwork("session_end", nlohmann::ordered_json::object());
  mediation_->Stop();
  admanager_->Stop();
}

}  // namespace services
