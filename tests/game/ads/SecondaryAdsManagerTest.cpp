// The ad manager's controller: the fallback interstitial with its own interval, and the collapsible
// banner with its back-off, remote switch, capping after the player opened it, and revenue report.
#include "game/ads/SecondaryAdsManager.h"

#include "AdsFixture.h"

namespace ads_testing {
namespace {

// Drives the secondary ad manager through simulated time and checks what it does from outside.
// Each test starts from the manager made in SetUp, triggers a show, load or reload, lets frames or
// seconds pass, then reads the ad records, the log and the manager's own flags. Behaviour changes
// how the simulated network answers, and the remote values change the banner's rules. The two
// flags, doneAdsInterval and doneCollapInterval, are the gates: false while a wait is running,
// true once it is over.
class SecondaryTest : public AdsTest {
 public:
  void SetUp() override {
    AdsTest::SetUp();
    Build();
  }
  // The pointer is tested first, so a manager without an interstitial counts as not ready.
  bool Ready() { return secondary->interstitial() && secondary->interstitial()->CanShowAd(); }
};

TEST_F(SecondaryTest, TheInterstitialCompletesAtItsCloseThenWaitsOutItsOwnInterval) {
  ASSERT_TRUE(Until([&] { return Ready(); }));
  // Separate counters tell the completion of the real show from that of the refused one.
  Calls shown, gated;
  secondary->ShowAdInter(shown.Callback(engine));
  EXPECT_EQ(shown.count, 0);
  EXPECT_TRUE(AppOpenAdManager::ResumeFromAds);
  secondary->ShowAdInter(gated.Callback(engine));
  EXPECT_EQ(gated.count, 1) << "the gate closed at the show";
  Frames(2);
  Close();
  Frames(2);
  EXPECT_EQ(shown.count, 1);
  EXPECT_FALSE(AppOpenAdManager::ResumeFromAds);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
  Seconds(1);
  EXPECT_EQ(Count("admanager", "interstitial", "load"), 2) << "the used one is replaced half a second after the close";
  EXPECT_TRUE(Ready());
  EXPECT_FALSE(secondary->doneAdsInterval);
  // With the second already waited, this is about 25.5 seconds after the close. The interval must
  // therefore end between the two checks of the flag.
  Seconds(24.5);
  EXPECT_TRUE(secondary->doneAdsInterval);
}

TEST_F(SecondaryTest, NothingReadyLogsAndCompletesAtOnce) {
  Calls done;
  secondary->ShowAdInter(done.Callback(engine));  // before the first load has answered
  // The callback runs although nothing was shown, so a caller that continues from it is not left
  // waiting.
  EXPECT_EQ(done.count, 1);
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "Interstitial ad is not ready yet."));
}

TEST_F(SecondaryTest, AFailedShowIsAClosedOneAndAnEventForAnAdvertisementNotShownOnlyReloads) {
  ASSERT_TRUE(Until([&] { return Ready(); }));
  // Set only once an advertisement is loaded, so the load succeeds and just the display fails.
  Behaviour({{"admanager", {{"interstitial", {{"display_fails", true}}}}}});
  Calls done;
  secondary->ShowAdInter(done.Callback(engine));
  Frames(2);
  EXPECT_EQ(done.count, 1);
  EXPECT_FALSE(secondary->doneAdsInterval) << "the interval restarts";
  Behaviour({{"admanager", {{"interstitial", {{"display_fails", false}}}}}});
  ASSERT_TRUE(Until([&] { return Ready(); }));
  // Starts a fresh interval and waits it out. The flag has to be true before the stray close, or
  // an interval restarted by that close could not be noticed.
  secondary->SetAdsInterval();
  Seconds(26);
  ASSERT_TRUE(secondary->doneAdsInterval);
  // A close of the loaded advertisement that this controller never showed.
  const int loads = Count("admanager", "interstitial", "load");
  secondary->interstitial()->on_closed.Raise();
  EXPECT_TRUE(secondary->doneAdsInterval) << "no callback pending: the interval is not restarted";
  Seconds(1);
  EXPECT_EQ(Count("admanager", "interstitial", "load"), loads + 1);
}

TEST_F(SecondaryTest, LoadingTheCollapsibleBannerAsksForTheBottomExtraAndHidesTheMediationBanner) {
  Seconds(1.5);
  facade->ShowBanner();
  secondary->LoadBannerAds();
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Loading banner ad."));
  std::vector<Json> loads;
  // An ad record without a format yields an empty string here and is skipped.
  for (auto& [type, f] : records)
    if (type == "ad" && f.value("format", "") == "collapsible_banner" && f["event"] == "load") loads.push_back(f);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0]["collapsible"], true);
  ASSERT_TRUE(Until([&] { return Count("admanager", "collapsible_banner", "loaded") == 1; }));
  EXPECT_FALSE(facade->IsBannerShowing()) << "only the collapsible banner shows";
  Frames(2);
  std::vector<nlohmann::ordered_json> revenue;
  for (auto& line : AnalyticsFile())
    if (line["kind"] == "ad_revenue" && line["params"]["ad_unit_name"] == units().admanager.banner_unit)
      revenue.push_back(line);
  ASSERT_EQ(revenue.size(), 1u);
  EXPECT_EQ(revenue[0]["revenue"], 0.0015);
  EXPECT_EQ(revenue[0]["mediation_network"], "admanager");
  const nlohmann::ordered_json values = {{"ad_platform", services::AdManagerNetwork::kAdapterClass},
                                         {"ad_source", services::AdManagerNetwork::kAdSource},
                                         {"ad_unit_name", units().admanager.banner_unit},
                                         {"ad_format", "BANNER"},
                                         {"placement", ""},
                                         {"value", "0.0015"},
                                         {"currency", "USD"}};
  // Comparing the dumped text of ordered objects checks the order of the keys too, and that the
  // value is the string "0.0015" while the revenue field above is a number.
  EXPECT_EQ(revenue[0]["params"].dump(), values.dump());
}

TEST_F(SecondaryTest, BannerLoadFailuresReloadAfterTwoFourAndEightSecondsUntilTheRemoteSwitchEndsIt) {
  // Failures come with no load time, so the gaps between loads are the back-off alone.
  Behaviour({{"admanager",
              {{"collapsible_banner", {{"fail", {{"code", 3}, {"message", "Timeout"}}}, {"load_seconds", 0}}}}}});
  std::vector<int64_t> loads;
  // The address of the list is the subscription's key; the same address removes it below.
  hub().on_record.Subscribe(&loads, [&](std::string_view type, const Json& f) {
    if (type == "ad" && f.value("format", "") == "collapsible_banner" && f["event"] == "load")
      loads.push_back(engine.time().frame_count);
  });
  secondary->LoadBannerAds();
  // Loads fall at about 0, 2, 6 and 14 seconds, so 15 seconds holds exactly four.
  Seconds(15);
  ASSERT_EQ(loads.size(), 4u);
  EXPECT_NEAR(loads[1] - loads[0], 2 * 60, 2);
  EXPECT_NEAR(loads[2] - loads[1], 4 * 60, 2);
  EXPECT_NEAR(loads[3] - loads[2], 8 * 60, 2);
  EXPECT_TRUE(log.HasContaining(engine::LogLevel::Error, "Banner view failed to load an ad with error : Timeout"));
  remote->collap_on_off = 0;
  // This runs to about 35 seconds; a delay doubled once more to 16 would end near 30.
  Seconds(20);
  // The handler writes to a local list, so it must be gone before the test returns.
  hub().on_record.Unsubscribe(&loads);
  EXPECT_EQ(loads.size(), 4u) << "the retry found the banner switched off";
  EXPECT_FALSE(secondary->banner_view()) << "and destroyed the view";
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Destroying banner ad."));
}

TEST_F(SecondaryTest, ExpandingTheBannerHoldsReloadsForTheCappingTime) {
  remote->collap_capping = 3;
  secondary->LoadBannerAds();
  ASSERT_TRUE(Until([&] { return Count("admanager", "collapsible_banner", "loaded") == 1; }));
  Tap("collapse");
  Tap("expand");
  Frames(2);
  EXPECT_FALSE(secondary->doneCollapInterval);
  secondary->ReloadBanner();
  EXPECT_FALSE(secondary->banner_view()) << "gated: no view, nothing scheduled";
  // Just past the capping time of 3 seconds set above.
  Seconds(3.1);
  EXPECT_TRUE(secondary->doneCollapInterval);
  secondary->ReloadBanner();
  EXPECT_TRUE(secondary->banner_view());
}

}  // namespace
}  // namespace ads_testing
