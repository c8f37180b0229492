// An engine whose services run from a valid settings file, with the ad singletons placed as the home
// scene places them (dispatcher, remote values, facade, app-open, ad manager), stepped frame by
// frame, and helpers to tap what the networks show and to read the trace records.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Device.h"
#include "engine/platform/TempDir.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AppOpenAdManager.h"
#include "game/ads/MainThreadDispatcher.h"
#include "game/ads/RemoteConfigControl.h"
#include "game/ads/SecondaryAdsManager.h"
#include "services/ServiceHub.h"
#include "services/StandInServices.h"
#include "services/ads/AdManagerNetwork.h"
#include "services/ads/MediationNetwork.h"
#include "services/overlay/ServiceOverlay.h"
#include "support/ServicesSettingsFile.h"

namespace ads_testing {

using Json = nlohmann::json;

// Public: tables of cases prepare the world through it.
class AdsTest : public ::testing::Test {
 public:
  void SetUp() override {
    engine::Log::SetPrintToStderr(false);
    engine.device().set_screen_size(540, 960);
    hub().wall_clock = [] { return 1767225600.0; };
    hub().on_record.Subscribe(this, [this](std::string_view type, const Json& fields) {
      records.push_back({std::string(type), fields});
    });
    hub().run_seed = seed;
    hub().Configure(testing_support::WriteServicesSettings(dir.path(), ServicesDocument()));
  }
  // The facade's rules are tested on the plain networks: every load fills after 0.3 s, nothing
  // expires, refreshes or fails to show, and every event comes at once, so each test sets up what it
  // needs. A fixture may describe other networks.
  virtual Json ServicesDocument() const {
    Json doc = testing_support::ValidServicesSettings();
    doc["ads"] = {{"networks", "plain"}};
    return doc;
  }
  void TearDown() override { hub().on_record.Unsubscribe(this); }

  // The singletons in scene order; `debug` puts the facade (and the ad manager) in test mode.
  void Build(bool debug = false, bool dispatcher = true) {
    if (dispatcher) this->dispatcher = Add<MainThreadDispatcher>("MainThreadDispatcher");
    remote = Add<RemoteConfigControl>("RemoteConfigControl");
    facade = Add<AdsManager>("AdsManager", [debug](AdsManager& a) { a.isDebug = debug; });
    appOpen = Add<AppOpenAdManager>("AppOpenAdManager");
    secondary = Add<SecondaryAdsManager>("SecondaryAdsManager", [debug](SecondaryAdsManager& s) { s.isDebug = debug; });
  }
  // A component on a new root, its fields set before it wakes.
  template <class T>
  T* Add(const std::string& name, std::function<void(T&)> before = {}) {
    auto component = std::make_unique<T>();
    if (before) before(*component);
    return static_cast<T*>(scene->CreateRoot(name)->AddComponent(std::move(component)));
  }

  services::ServiceHub& hub() { return services::ServiceHub::Of(engine); }
  services::MediationNetwork& mediation() { return services::StandInServices::Of(hub()).simulated_mediation(); }
  services::AdManagerNetwork& admanager() { return services::StandInServices::Of(hub()).simulated_admanager(); }
  services::ServiceOverlay& overlay() { return services::StandInServices::Of(hub()).overlay(); }
  const services::ServicesSettings& units() { return hub().settings().settings; }

  void Frames(int n = 1) { engine.StepSimFrames(n); }
  void Seconds(double s) { Frames(int(s * 60 + 0.5)); }
  template <class Done>
  bool Until(Done done, double seconds = 30) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      if (done()) return true;
      Frames();
    }
    return done();
  }
  void Behaviour(const Json& change) { ASSERT_EQ(services::StandInServices::Of(hub()).ChangeAdBehaviour(change), ""); }

  bool InterstitialReady() { return mediation().IsInterstitialReady(units().mediation.interstitial_unit); }
  bool RewardedReady() { return mediation().IsRewardedReady(units().mediation.rewarded_unit); }
  // Both mediation full-screen formats loaded.
  void WaitUntilLoaded() {
    ASSERT_TRUE(Until([&] { return InterstitialReady() && RewardedReady(); }));
  }

  const services::AdView* FullScreen() { return overlay().full_screen(); }
  // A press and a release on the named overlay target.
  void Tap(const std::string& target) {
    std::string why;
    std::optional<engine::Vec2> at = overlay().TargetPoint(target, why);
    ASSERT_TRUE(at) << target << ": " << why;
    engine.input().Push({engine::PointerAction::Down, *at});
    Frames();
    engine.input().Push({engine::PointerAction::Up, *at});
    Frames();
  }
  // Waits for the full-screen view's close button, closes it, and waits until the network has told
  // of the close (its thread hears of the tap with the next frame and tells at the one after).
  void Close() {
    ASSERT_TRUE(FullScreen());
    ASSERT_TRUE(Until([&] { return FullScreen() && FullScreen()->closable; }));
    const size_t closes = CloseRecords();
    Tap("close");
    ASSERT_TRUE(Until([&] { return CloseRecords() > closes; }, 2)) << "the network never told of the close";
  }
  size_t CloseRecords() const {
    size_t n = 0;
    for (auto& [type, f] : records) n += type == "ad" && f.value("event", "") == "close";
    return n;
  }
  void WaitForReward() {
    ASSERT_TRUE(Until([&] { return FullScreen() && FullScreen()->rewarded; }));
  }

  // The ad records of one network and format, as event names in order.
  std::vector<std::string> Events(const std::string& network, const std::string& format) const {
    std::vector<std::string> out;
    for (auto& [type, f] : records)
      if (type == "ad" && f.value("network", "") == network && f.value("format", "") == format)
        out.push_back(f["event"]);
    return out;
  }
  int Count(const std::string& network, const std::string& format, const std::string& event) const {
    int n = 0;
    for (const std::string& e : Events(network, format)) n += e == event;
    return n;
  }
  // Analytics or attribution records named `name`, in order.
  std::vector<Json> Reports(const std::string& name) const {
    std::vector<Json> out;
    for (auto& [type, f] : records)
      if (type == "analytics" && f.value("name", "") == name) out.push_back(f);
    return out;
  }
  int Attributions(const std::string& name) const { return int(Reports(name).size()); }
  // The placements of the analytics event `evName` ("inter_ad", "reward_ad", "banner_ad").
  std::vector<std::string> Placements(const std::string& evName) const {
    std::vector<std::string> out;
    for (const Json& r : Reports(evName)) out.push_back(r["params"]["placement"]);
    return out;
  }
  // The analytics file's lines, in the order their fields were written.
  std::vector<nlohmann::ordered_json> AnalyticsFile() const {
    std::vector<nlohmann::ordered_json> out;
    std::ifstream in(dir.path() / "data" / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::ordered_json::parse(line));
    return out;
  }
  bool Logged(const std::string& text) const {
    return log.Has(engine::LogLevel::Info, text) || log.Has(engine::LogLevel::Error, text);
  }

  uint32_t seed = 1;  // the networks' draws; set before SetUp
  testutil::TempDir dir;
  engine::Engine engine{{(dir.path() / "data").string(), "test-device"}};
  engine::LogCapture log;
  engine::Scene* scene = engine.scenes().CreateScene("Home");
  std::vector<std::pair<std::string, Json>> records;
  MainThreadDispatcher* dispatcher = nullptr;
  RemoteConfigControl* remote = nullptr;
  AdsManager* facade = nullptr;
  AppOpenAdManager* appOpen = nullptr;
  SecondaryAdsManager* secondary = nullptr;
};

// Counts a callback's runs and remembers the frame of the last one.
struct Calls {
  int count = 0;
  int64_t frame = -1;
  std::function<void()> Callback(engine::Engine& e) {
    return [this, &e] {
      ++count;
      frame = e.time().frame_count;
    };
  }
};

}  // namespace ads_testing
