// What the shipped networks do that the plain ones do not: loads fill at their rate after a drawn
// time, some shows fail, loaded full-screen advertisements expire, banner views refresh while on
// screen (each refresh an impression paid), the device may suspend the game under a full-screen
// advertisement, and the networks report their deliveries to the analytics file.
#include <fstream>

#include "services/ads/AdFixture.h"

namespace {

using nlohmann::json;
using services::AdError;
using services::AdInfo;
using services::AdPosition;
using testing_support::AdTest;

const std::string kKey = std::string(80, 'k') + "abc-_9";
const std::string kInter = "0123456789abcdef", kBanner = "2123456789abcdef";

class BehaviourTest : public AdTest {
 protected:
  void Start() {
    mediation().Initialize(kKey);
    ASSERT_TRUE(Until([&] { return mediation().IsInitialized(); }));
  }
  void Change(const json& change) { ASSERT_EQ(services::StandInServices::Of(hub()).ChangeAdBehaviour(change), ""); }
  size_t Count(const std::string& network, const std::string& format, const std::string& event) const {
    const std::vector<std::string> all = Events(network, format);
    return size_t(std::count(all.begin(), all.end(), event));
  }
  // The analytics file's lines of the networks' own reports.
  std::vector<json> Deliveries() const {
    std::vector<json> out;
    std::ifstream in(dir.path() / "data" / "analytics.jsonl");
    for (std::string line; std::getline(in, line);)
      if (json j = json::parse(line); j["service"] == "ad_network") out.push_back(j);
    return out;
  }
};

TEST_F(BehaviourTest, LoadsFillAtTheirRateAfterADrawnTime) {
  Start();
  Change({{"mediation", {{"interstitial", {{"fill", 0.6}, {"load_seconds", 0.5}, {"load_jitter_seconds", 1.0}}}}}});
  constexpr int kLoads = 200;
  std::map<std::string, double> asked, answered;
  int filled = 0;
  auto note = [&](const std::string& unit) { answered[unit] = engine.time().real_time; };
  mediation().interstitial.loaded.Subscribe(this,
                                            [&](const std::string& unit, const AdInfo&) { note(unit), ++filled; });
  mediation().interstitial.load_failed.Subscribe(this, [&](const std::string& unit, const AdError&) { note(unit); });
  for (int i = 0; i < kLoads; ++i) {
    const std::string unit = "u" + std::to_string(i);
    asked[unit] = engine.time().real_time;
    mediation().LoadInterstitial(unit);
    Frames(1);
  }
  ASSERT_TRUE(Until([&] { return answered.size() == kLoads; }));
  EXPECT_GT(filled, kLoads * 45 / 100);
  EXPECT_LT(filled, kLoads * 75 / 100);
  std::set<long> frames_taken;
  for (auto& [unit, at] : answered) {
    const double took = at - asked[unit];
    EXPECT_GE(took, 0.5 - 1e-6) << unit;
    EXPECT_LT(took, 1.5 + 2.5 / 60) << unit;  // the frame after the epoch that ran it
    frames_taken.insert(std::lround(took * 60));
  }
  EXPECT_GT(frames_taken.size(), 20u) << "the time is drawn for each load";
}

TEST_F(BehaviourTest, SomeShowsFailAtTheDisplayFailureRate) {
  Start();
  Change({{"mediation", {{"interstitial", {{"display_fail_rate", 0.5}, {"load_seconds", 0}}}}}});
  int shown = 0, failed = 0;
  mediation().interstitial.displayed.Subscribe(this, [&](const std::string&, const AdInfo&) { ++shown; });
  mediation().interstitial.display_failed.Subscribe(this, [&](const std::string&, const AdError& e, const AdInfo&) {
    EXPECT_EQ(e.code, services::kAdErrorDisplayFailed);
    ++failed;
  });
  for (int i = 0; i < 40; ++i) {
    mediation().LoadInterstitial(kInter);
    ASSERT_TRUE(Until([&] { return mediation().IsInterstitialReady(kInter); }));
    mediation().ShowInterstitial(kInter, "break_ads");
    ASSERT_TRUE(Until([&] { return shown + failed == i + 1; }));
    if (overlay().full_screen()) {
      ASSERT_TRUE(Until([&] { return overlay().full_screen()->closable; }));
      Tap("close");
    }
  }
  EXPECT_GT(failed, 8);
  EXPECT_GT(shown, 8);
}

// The mediation network drops an advertisement kept past its time and fetches another itself; the ad
// manager's expired advertisement fails when it is shown.
TEST_F(BehaviourTest, LoadedFullScreenAdvertisementsExpire) {
  Start();
  Change({{"mediation", {{"interstitial", {{"expire_seconds", 10}}}}},
          {"admanager", {{"app_open", {{"expire_seconds", 5}}}}}});
  mediation().LoadInterstitial(kInter);
  ASSERT_TRUE(Until([&] { return mediation().IsInterstitialReady(kInter); }));
  Seconds(9.9);
  EXPECT_TRUE(mediation().IsInterstitialReady(kInter));
  ASSERT_TRUE(Until([&] { return Count("mediation", "interstitial", "expired") == 1; }, 1));
  EXPECT_FALSE(mediation().IsInterstitialReady(kInter));
  ASSERT_TRUE(Until([&] { return mediation().IsInterstitialReady(kInter); }, 1)) << "loaded again by itself";
  EXPECT_EQ(Events("mediation", "interstitial"),
            (std::vector<std::string>{"load", "loaded", "expired", "load", "loaded"}));

  std::shared_ptr<services::AppOpenAd> ad;
  std::mutex m;
  admanager().LoadAppOpen("test/app_open", {},
                          [&](std::shared_ptr<services::AppOpenAd> loaded, std::optional<AdError>) {
                            std::lock_guard lock(m);
                            ad = loaded;
                          });
  ASSERT_TRUE(Until([&] {
    std::lock_guard lock(m);
    return ad != nullptr;
  }));
  std::atomic<int> code{0};
  ad->on_failed_to_show.Subscribe(this, [&](const AdError& e) { code = e.code; });
  Seconds(5.1);  // the answer may reach this test the frame before the network's clock stood at it
  EXPECT_TRUE(ad->CanShowAd()) << "its holder finds out when it tries";
  ad->Show();
  ASSERT_TRUE(Until([&] { return code.load() != 0; }, 1));
  EXPECT_EQ(code, services::kAdErrorExpired);
  EXPECT_EQ(overlay().full_screen(), nullptr);
}

// A banner refreshes after ten seconds on screen: each refresh is loaded, an impression and a paid
// event; time off screen does not count.
TEST_F(BehaviourTest, BannersRefreshWhileOnScreenAndPayPerRefresh) {
  Start();
  Change({{"mediation", {{"banner", {{"refresh_seconds", 10}, {"load_seconds", 0.5}}}}}});
  mediation().CreateBanner(kBanner, AdPosition::BottomCenter);
  mediation().ShowBanner(kBanner);
  ASSERT_TRUE(Until([&] { return Count("mediation", "banner", "paid") == 1; }));
  Seconds(25);
  EXPECT_EQ(Count("mediation", "banner", "paid"), 3u) << "two refreshes in 25 s on screen";
  mediation().HideBanner(kBanner);
  Seconds(30);
  EXPECT_EQ(Count("mediation", "banner", "paid"), 3u) << "no refresh while hidden";
  mediation().ShowBanner(kBanner);
  Seconds(5);
  EXPECT_EQ(Count("mediation", "banner", "paid"), 3u);
  EXPECT_TRUE(Until([&] { return Count("mediation", "banner", "paid") == 4; }, 2))
      << "the rest of the period, on screen again";
  EXPECT_EQ(Count("mediation", "banner", "paid"), Count("mediation", "banner", "impression"));
  // A refresh that finds no advertisement keeps the one on screen and says so.
  Change({{"mediation", {{"banner", {{"fill", 0}}}}}});
  EXPECT_TRUE(Until([&] { return Count("mediation", "banner", "failed") == 1; }, 12));
  std::string why;
  EXPECT_TRUE(overlay().TargetPoint("banner", why)) << why;
}

TEST_F(BehaviourTest, TheCollapsibleBannerRefreshesInTheStateThePlayerLeftIt) {
  Change({{"admanager", {{"collapsible_banner", {{"refresh_seconds", 10}}}}}});
  admanager().SetRaiseEventsOnFrameLoop(true);
  auto banner = admanager().CreateBannerView("test/banner", services::AdSize::AnchoredAdaptive(360));
  int paid = 0, loaded = 0;
  banner->on_paid.Subscribe(this, [&](const services::AdRevenue&) { ++paid; });
  banner->on_loaded.Subscribe(this, [&] { ++loaded; });
  banner->LoadAd(services::AdRequest{{}, {{"collapsible", "bottom"}}});
  banner->Show();
  ASSERT_TRUE(Until([&] { return paid == 1; }));
  Tap("collapse");
  Seconds(11);
  EXPECT_EQ(paid, 2);
  EXPECT_EQ(loaded, 2);
  std::string why;
  EXPECT_TRUE(overlay().TargetPoint("expand", why)) << "still collapsed: " << why;
}

// The networks tell the analytics file what they delivered, as a network's own reporting would;
// those lines are not the game's analytics events.
TEST_F(BehaviourTest, TheNetworksReportTheirDeliveriesToTheAnalyticsFile) {
  Start();
  mediation().LoadInterstitial(kInter);
  ASSERT_TRUE(Until([&] { return mediation().IsInterstitialReady(kInter); }));
  mediation().ShowInterstitial(kInter, "click_theme");
  ASSERT_TRUE(Until([&] { return overlay().full_screen() && overlay().full_screen()->closable; }));
  Tap("creative");
  Tap("close");
  Seconds(0.5);
  std::vector<std::string> kinds;
  json paid;
  for (const json& d : Deliveries()) {
    kinds.push_back(d["kind"]);
    if (d["kind"] == "paid") paid = d;
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"session_start", "load", "loaded", "show", "impression", "paid", "click",
                                             "close"}));
  EXPECT_EQ(paid["network"], "mediation");
  EXPECT_EQ(paid["format"], "interstitial");
  EXPECT_EQ(paid["placement"], "click_theme");
  EXPECT_EQ(paid["value_micros"], 1500);
  for (auto& [type, fields] : records)
    if (type == "analytics") EXPECT_NE(fields.value("service", ""), "ad_network") << "the trace has them as ad records";
}

// With the device's pause, a full-screen advertisement stops the game's frames and game time: no
// Update runs and nothing the network tells the game arrives until the return; real time, the
// advertisement's own countdown and the network go on.
class Counter : public engine::Component {
  MIXSTAGE_COMPONENT(Counter, "Test.Counter")
 public:
  int updates = 0;

 protected:
  void Update() override { ++updates; }
};

class DevicePauseTest : public BehaviourTest {
 protected:
  static json Settings() {
    json doc = testing_support::ValidServicesSettings();
    doc["ads"] = {{"device_pause", true}};
    return doc;
  }
  DevicePauseTest() : BehaviourTest() { settings_doc_ = Settings(); }
};

TEST_F(DevicePauseTest, AFullScreenAdvertisementSuspendsTheGameUntilItCloses) {
  Counter* counter = engine.scenes().CreateScene("Game")->CreateRoot("counter")->AddComponent<Counter>();
  std::vector<std::string> heard;
  engine.app().on_pause.Subscribe(this, [&](bool paused) { heard.push_back(paused ? "paused" : "back"); });
  mediation().interstitial.revenue_paid.Subscribe(this,
                                                  [&](const std::string&, const AdInfo&) { heard.push_back("paid"); });
  mediation().interstitial.hidden.Subscribe(this,
                                            [&](const std::string&, const AdInfo&) { heard.push_back("closed"); });
  Start();
  mediation().LoadInterstitial(kInter);
  ASSERT_TRUE(Until([&] { return mediation().IsInterstitialReady(kInter); }));
  mediation().ShowInterstitial(kInter, "break_ads");
  Frames(2);
  ASSERT_TRUE(engine.app().suspended());
  const int updates = counter->updates;
  const double game_time = engine.time().time, real_time = engine.time().real_time;
  const int64_t frame = engine.time().frame_count;
  ASSERT_TRUE(Until([&] { return overlay().full_screen()->closable; })) << "the advertisement's countdown goes on";
  EXPECT_EQ(counter->updates, updates);
  EXPECT_EQ(engine.time().time, game_time);
  EXPECT_EQ(engine.time().frame_count, frame);
  EXPECT_GT(engine.time().real_time, real_time + 2.5);
  EXPECT_EQ(heard, std::vector<std::string>{"paused"}) << "the paid event waits for the game";
  Tap("close");
  ASSERT_TRUE(Until([&] { return !engine.app().suspended(); }, 1));
  Frames(3);
  EXPECT_GT(counter->updates, updates);
  EXPECT_EQ(heard, (std::vector<std::string>{"paused", "back", "paid", "closed"}));
}

}  // namespace
