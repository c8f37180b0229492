// The ad facade against the simulated networks: the interstitial gate and its interval, rewarded
// advertisements and their callbacks, the two requests that arrive while an advertisement is busy,
// toasts, load back-off, the banner and MREC, and the revenue reports.
#include "game/ads/AdsManager.h"

#include <algorithm>

#include "AdsFixture.h"
#include "engine/platform/Prefs.h"
#include "game/ads/AdReports.h"

namespace ads_testing {
namespace {

using services::AdFormat;

class AdsManagerTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    // The singletons are built with the plain networks. Fixtures whose first loads must already
    // fail derive from AdsTest instead and call Build themselves, after changing the behaviour.
    Build();
  }
};

// --- the interstitial opportunity ----------------------------------------------------------------

struct GateCase {
  const char* name;
  bool done_ads;
  // Closed by calling SetAdsInterval by hand, so no advertisement has to be shown first.
  bool interval_closed;
  bool ignore_interval;
  bool networks_fill;
  bool test_mode;
  bool shows;  // an interstitial comes up and the callback waits for it
  bool logs_miss_time;
  bool counts_opportunity;  // "af_inters_logicgame" is sent
};

class ShowAdUnitGate : public AdsTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(ShowAdUnitGate, DecidesWhetherAnInterstitialShowsAndRunsTheCallbackExactlyOnce) {
  const GateCase& c = GetParam();
  // Set before Build, so that the very first load of both networks comes back empty and the
  // fallback has nothing to offer either.
  if (!c.networks_fill)
    Behaviour({{"mediation", {{"interstitial", {{"fill", 0}}}}}, {"admanager", {{"interstitial", {{"fill", 0}}}}}});
  Build(c.test_mode);
  if (c.done_ads) facade->SetDone();
  // Long enough for the first load, which is asked for 0.2 s in and filled 0.3 s later, so "ready"
  // is settled before the request.
  Seconds(1);
  if (c.interval_closed) facade->SetAdsInterval();
  Calls done, had;
  // Two callbacks with different timing: the first is owed when the opportunity is over, the
  // second runs straight away and only if an advertisement comes up.
  facade->ShowAdUnit(done.Callback(engine), "click_theme", had.Callback(engine), c.ignore_interval);
  EXPECT_EQ(done.count, c.shows ? 0 : 1) << "at once unless an advertisement shows";
  EXPECT_EQ(had.count, c.shows ? 1 : 0);
  EXPECT_EQ(log.Has(engine::LogLevel::Info, "miss time"), c.logs_miss_time);
  EXPECT_EQ(Attributions("af_inters_logicgame"), c.counts_opportunity ? 1 : 0);
  EXPECT_EQ(facade->CanShowInter(), false) << "nothing ready to show now";
  Frames(2);
  EXPECT_EQ(FullScreen() != nullptr, c.shows);
  if (c.shows) {
    EXPECT_EQ(Attributions("af_inters_successfullyloaded"), 1);
    // The mark is up while the interstitial covers the game and must be gone after the close, or
    // it would outlive the advertisement it belongs to.
    EXPECT_TRUE(AppOpenAdManager::ResumeFromAds);
    Close();
    Frames(2);
    EXPECT_FALSE(AppOpenAdManager::ResumeFromAds) << "cleared at the close";
  }
  // A further second gives a late duplicate the chance to appear: the callback must have run once
  // in total, whether it came at once or with the close.
  Seconds(1);
  EXPECT_EQ(done.count, 1);
}

// The flags follow the order of the struct's fields. When neither network is ready the opportunity
// is still counted, though nothing shows; a request held back by the interval, by the missing
// done-ads mark or by test mode is not counted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShowAdUnitGate,
    ::testing::Values(GateCase{"BeforeDoneAds", false, false, false, true, false, false, false, false},
                      GateCase{"Ready", true, false, false, true, false, true, false, true},
                      GateCase{"WithinTheInterval", true, true, false, true, false, false, true, false},
                      GateCase{"IgnoringTheInterval", true, true, true, true, false, true, false, true},
                      GateCase{"NeitherNetworkReady", true, false, false, false, false, false, false, true},
                      GateCase{"TestMode", true, false, false, true, true, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsManagerTest, AfterAClosedInterstitialTheNextRequestWaitsOutTheRealTimeInterval) {
  facade->SetDone();
  ASSERT_TRUE(Until([&] { return facade->CanShowInter(); }));
  Calls first, second, third;
  facade->ShowAdUnit(first.Callback(engine), "click_back_home");
  Frames(2);
  engine.time().time_scale = 0;  // the interval is real time: a frozen game does not hold it
  Close();
  EXPECT_EQ(first.count, 1);
  // The interval is measured from here in frames, which go on advancing while the time scale is 0.
  const int closed_at = int(engine.time().frame_count);
  Seconds(1);
  EXPECT_TRUE(InterstitialReady()) << "reloaded half a second after the close";
  facade->ShowAdUnit(second.Callback(engine), "click_reset");
  // An interstitial is loaded by now, so it is the interval alone that turns this request away,
  // and the caller is completed at once.
  EXPECT_EQ(second.count, 1);
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "miss time"));
  ASSERT_TRUE(Until([&] { return facade->CanShowInter(); }));
  // 25 s at 60 frames a second is 1500 frames, with 3 frames of slack for the polling and the
  // steps around the close. The wait's default limit of 30 s is just long enough to reach it.
  EXPECT_NEAR(engine.time().frame_count - closed_at, 25 * 60, 3) << "ads_interval_android seconds after the close";
  facade->ShowAdUnit(third.Callback(engine), "break_ads");
  EXPECT_EQ(third.count, 0);
  EXPECT_TRUE(FullScreen());
  // The refused request leaves no entry. The close is reported twice, once plain and once with the
  // placement of the request that showed the advertisement, and the reload then adds its own pair.
  EXPECT_EQ(Placements("inter_ad"),
            (std::vector<std::string>{"InterstitialAdLoadedEvent", "InterstitialAdLoadedEvent_TimeLoad_0",
                                      "InterstitialAdClosedEvent", "InterstitialAdClosedEvent_click_back_home",
                                      "InterstitialAdLoadedEvent", "InterstitialAdLoadedEvent_TimeLoad_0"}));
}

// An interval wait that ends while an interstitial is up re-opens the gate; a request then must not
// take the place of the callback the close owes.
TEST_F(AdsManagerTest, ARequestWhileAnInterstitialIsUpCompletesAtOnceAndTheFirstCallerStillGetsItsClose) {
  facade->SetDone();
  // Shortened from 25 s so that the reward's interval can run out while the interstitial is still
  // on screen.
  remote->ads_interval_android = 1;
  WaitUntilLoaded();
  Calls rewarded, first, second;
  facade->ShowRewardVideo(rewarded.Callback(engine), "");
  WaitForReward();  // the reward closes the gate for one second
  Tap("close");
  Frames(2);
  ASSERT_FALSE(FullScreen());
  // Ignores the interval, because the reward has just closed the gate and the interstitial has to
  // come up before it opens again.
  facade->ShowAdUnit(first.Callback(engine), "click_theme", nullptr, true);
  ASSERT_TRUE(FullScreen());
  facade->LoadFullAds();  // a second interstitial is ready while the first is up
  Seconds(2);             // and the reward's interval is over
  ASSERT_TRUE(InterstitialReady());
  // With a loaded interstitial and an open gate, the advertisement already on screen is the one
  // thing left to hold the next request back.
  ASSERT_TRUE(facade->doneAdsInterval);
  facade->ShowAdUnit(second.Callback(engine), "click_reset");
  EXPECT_EQ(second.count, 1) << "completes at once";
  // Both networks are checked, since a request refused by the first could still have gone to the
  // fallback.
  EXPECT_EQ(Count("mediation", "interstitial", "show"), 1);
  EXPECT_EQ(Count("admanager", "interstitial", "show"), 0) << "nothing stacked over the advertisement";
  Close();
  EXPECT_EQ(first.count, 1) << "the close still runs the first caller's callback";
  EXPECT_EQ(second.count, 1);
  EXPECT_EQ(rewarded.count, 1);
}

TEST_F(AdsManagerTest, NeitherNetworkReadyCompletesAtOnceWithTheFallbacksErrorLine) {
  Behaviour({{"mediation", {{"interstitial", {{"fill", 0}}}}}, {"admanager", {{"interstitial", {{"fill", 0}}}}}});
  facade->SetDone();
  Seconds(1);
  Calls done;
  facade->ShowAdUnit(done.Callback(engine), "click_theme");
  EXPECT_EQ(done.count, 1);
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "Interstitial ad is not ready yet."));
}

TEST_F(AdsManagerTest, DoneAdsIsWrittenOnceAndSavedAtOnceAndTheRatePreferenceOpensTheGate) {
  EXPECT_FALSE(facade->IsDone());
  facade->SetDone();
  // The repeated call must leave the stored value at 1.
  facade->SetDone();
  EXPECT_TRUE(facade->IsDone());
  EXPECT_EQ(engine.prefs().GetInt(AdsManager::kDoneAdsKey, 0), 1);

  engine.prefs().DeleteKey(AdsManager::kDoneAdsKey);
  engine.prefs().SetInt(AdsManager::kRateKey, 5);
  // The preferences are read when the component starts, so the facade has to be made anew to see
  // the rating. The old pointer dangles after this and is replaced on the next line.
  engine::DestroyImmediate(facade->node());
  facade = Add<AdsManager>("AdsManager");
  EXPECT_TRUE(facade->IsDone()) << "a stored rating opens the gate at start";
}

// --- rewarded advertisements ---------------------------------------------------------------------

TEST_F(AdsManagerTest, TheRewardCallbackRunsAFifthOfASecondOfRealTimeAfterTheRewardWithGameTimeFrozen) {
  facade->SetDone();
  WaitUntilLoaded();
  // Set before the request, so a callback timed by game time would never run and the wait below
  // would end without it.
  engine.time().time_scale = 0;
  Calls unlocked;
  facade->ShowRewardVideo(unlocked.Callback(engine), "");
  EXPECT_EQ(Attributions("af_rewarded_logicgame"), 1);
  EXPECT_EQ(Attributions("af_rewarded_successfullyloaded"), 1);
  WaitForReward();
  int64_t rewarded_at = -1;
  // The scan only confirms that a reward was recorded and then takes the current frame as its
  // time. This holds because WaitForReward returns as soon as the view is marked rewarded, with no
  // further frames stepped in between.
  for (auto& [type, f] : records)
    if (type == "ad" && f["event"] == "reward") rewarded_at = engine.time().frame_count;
  ASSERT_TRUE(Until([&] { return unlocked.count > 0; }, 2));
  EXPECT_EQ(unlocked.frame - rewarded_at, 12) << "0.2 s at 60 frames a second";
  EXPECT_FALSE(facade->CanShowInter()) << "a reward closes the interstitial gate";
  // Closing after the payment must not pay again: the count is still 1 a second later.
  Tap("close");
  Seconds(1);
  EXPECT_EQ(unlocked.count, 1);
  // The second load success comes before the reward, because the next advertisement is fetched
  // while the first is displayed. The entry ending in an underscore carries the empty placement
  // passed with the request.
  EXPECT_EQ(Placements("reward_ad"),
            (std::vector<std::string>{"RewardedVideoAdLoadSuccessEvent", "RewardedVideoAdDisplayedEvent",
                                      "RewardedVideoAdLoadSuccessEvent", "RewardedVideoAdRewardedEvent",
                                      "RewardedVideoAdRewardedEvent_", "RewardedVideoAdDismissedEvent"}));
}

TEST_F(AdsManagerTest, ARewardLeftEarlyIsPaidAtALaterInterstitialsCloseAfterTheInterstitialsOwnCallback) {
  facade->SetDone();
  WaitUntilLoaded();
  std::vector<std::string> order;
  facade->ShowRewardVideo([&] { order.push_back("reward"); }, "");
  Frames(2);
  // Only two frames in, so no reward has been earned and the callback stays pending instead of
  // running or being dropped.
  Tap("close");  // before the reward
  Seconds(1);
  EXPECT_TRUE(order.empty());
  ASSERT_TRUE(Until([&] { return facade->CanShowInter(); }));
  facade->ShowAdUnit([&] { order.push_back("interstitial"); }, "click_back_home");
  Frames(2);
  Close();
  // Both callbacks run within the same close, and the order matters: the interstitial's caller is
  // served first, then the reward left over from before.
  EXPECT_EQ(order, (std::vector<std::string>{"interstitial", "reward"}));
}

// The reward belongs to the request that earned it: a new request during the 0.2 s wait replaces the
// pending callback, not the one being paid.
TEST_F(AdsManagerTest, ARequestDuringTheRewardWaitLeavesTheEarnedCallbackToRun) {
  facade->SetDone();
  WaitUntilLoaded();
  Calls first, second;
  facade->ShowRewardVideo(first.Callback(engine), "");
  WaitForReward();
  ASSERT_TRUE(RewardedReady()) << "reloaded once the first was displayed";
  // One frame into the twelve-frame wait, so the second request arrives while the first callback
  // is still owed.
  Frames(1);
  facade->ShowRewardVideo(second.Callback(engine), "");
  // Thirty frames outlast the first reward's wait but end before the second advertisement has
  // earned its own.
  Seconds(0.5);
  EXPECT_EQ(first.count, 1);
  EXPECT_EQ(second.count, 0) << "not earned yet";
  // By now the second callback has run, and the first is checked again to show that the second
  // reward did not pay it twice.
  Seconds(5);  // the second advertisement's own reward
  EXPECT_EQ(second.count, 1);
  EXPECT_EQ(first.count, 1);
}

struct NotReadyCase {
  const char* name;
  engine::Reachability net;
  // In the order shown. Being offline adds a second toast after the common one and does not
  // replace it.
  std::vector<std::string> toasts;
  const char* placement;
};

class RewardedNotReady : public AdsTest, public ::testing::WithParamInterface<NotReadyCase> {};

TEST_P(RewardedNotReady, ShowsTheToastsAndNeverRunsTheCallback) {
  Behaviour({{"mediation", {{"rewarded", {{"fill", 0}}}}}});
  Build();
  Seconds(1);
  engine.device().set_reachability_override(GetParam().net);
  std::vector<std::string> toasts;
  // Subscribed under the address of the local list, which keeps it apart from the fixture's own
  // subscription under `this`. It must be removed before that list goes out of scope, because the
  // handler writes into it.
  hub().on_record.Subscribe(&toasts, [&](std::string_view type, const Json& f) {
    if (type == "toast" && f.contains("text")) toasts.push_back(f["text"]);
  });
  Calls done;
  facade->ShowRewardVideo(done.Callback(engine), "");
  Seconds(5);
  hub().on_record.Unsubscribe(&toasts);
  // Unlike an interstitial request, which completes its caller at once when nothing is ready, a
  // rewarded one must not: running the callback would hand out an unearned reward.
  EXPECT_EQ(done.count, 0);
  EXPECT_EQ(toasts, GetParam().toasts);
  const std::vector<std::string> placements = Placements("reward_ad");
  // Searched for rather than compared as a whole list, so other entries of the same event do not
  // matter.
  EXPECT_NE(std::find(placements.begin(), placements.end(), GetParam().placement), placements.end());
}

INSTANTIATE_TEST_SUITE_P(Cases, RewardedNotReady,
                         ::testing::Values(NotReadyCase{"Online",
                                                        engine::Reachability::ReachableViaLocalAreaNetwork,
                                                        {"Ads not ready yet!"},
                                                        "RewardedVideoAdNotReady_InternetReady"},
                                           NotReadyCase{"Offline",
                                                        engine::Reachability::NotReachable,
                                                        {"Ads not ready yet!", "No internet connection!"},
                                                        "RewardedVideoAdNotReady_InternetNotReady"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- loading with back-off -----------------------------------------------------------------------

TEST(AdsRetry, BackOffDoublesFromTwoSecondsToAMinuteAndAQuarter) {
  std::vector<double> waits;
  for (int attempts = 1; attempts <= 8; ++attempts) waits.push_back(RetryDelaySeconds(attempts));
  // The wait is 2 to the power of the attempt, with the exponent held at 6: the sixth attempt
  // gives 64 s and the seventh and eighth stay there.
  EXPECT_EQ(waits, (std::vector<double>{2, 4, 8, 16, 32, 64, 64, 64}));
  EXPECT_EQ(RetryDelaySeconds(3, 3), 8);
  // The second argument lowers that cap: attempt 5 with a cap of 3 waits 2^3 = 8 s, the same as
  // attempt 3.
  EXPECT_EQ(RetryDelaySeconds(5, 3), 8);
}

class LoadBackOff : public AdsTest, public ::testing::WithParamInterface<const char*> {};

// Each format retries a failed load after 2, 4, then 8 s.
TEST_P(LoadBackOff, RetriesAfterTwoFourAndEightSeconds) {
  // The same word is the key in the behaviour settings and the format in the trace records, so one
  // test body serves all four formats.
  const std::string format = GetParam();
  // Loads fail with no delay of their own, so the gaps between requests are the back-off alone.
  Behaviour({{"mediation", {{format, {{"fail", {{"code", 2}, {"message", "Network"}}}, {"load_seconds", 0}}}}}});
  Build();
  std::vector<int64_t> loads;
  hub().on_record.Subscribe(&loads, [&](std::string_view type, const Json& f) {
    if (type == "ad" && f.value("format", "") == format && f["event"] == "load")
      loads.push_back(engine.time().frame_count);
  });
  // The fourth request comes about 2 + 4 + 8 = 14 s after the first, which leaves room for the
  // start-up delay.
  Seconds(16);
  // Four requests are needed for three gaps. This has to stop the test, because the loop below
  // indexes the first four without a further check.
  ASSERT_GE(loads.size(), 4u);
  std::vector<int64_t> gaps;
  for (size_t i = 1; i < 4; ++i) gaps.push_back(loads[i] - loads[i - 1]);
  EXPECT_NEAR(gaps[0], 2 * 60, 2);
  EXPECT_NEAR(gaps[1], 4 * 60, 2);
  EXPECT_NEAR(gaps[2], 8 * 60, 2);
  hub().on_record.Unsubscribe(&loads);
}

INSTANTIATE_TEST_SUITE_P(Formats, LoadBackOff, ::testing::Values("interstitial", "rewarded", "banner", "mrec"));

TEST_F(AdsManagerTest, AnInterstitialLoadThatSucceedsAfterFailuresStartsTheNextBackOffAtTwoSeconds) {
  Behaviour({{"mediation", {{"interstitial", {{"fail", {{"code", 2}, {"message", "Network"}}}}}}}});
  Seconds(7.5);  // failures at 0.5, 2.5 and 6.5 s
  // A null takes the scripted failure away, so the next retry fills. After three failures that
  // retry is up to 8 s off, hence the limit of 10 s.
  Behaviour({{"mediation", {{"interstitial", {{"fail", nullptr}}}}}});
  ASSERT_TRUE(Until([&] { return InterstitialReady(); }, 10));
  EXPECT_TRUE(log.HasContaining(engine::LogLevel::Error, "Interstitial failed to load with error: Network"));
  // A shown and closed advertisement reloads; that load fails and the next try is 2 s later.
  facade->SetDone();
  facade->ShowAdUnit(nullptr, "click_theme");
  Frames(2);
  // Put back while the advertisement is up and before it closes, so the failure hits the reload
  // that follows the close and not the load that filled it.
  Behaviour({{"mediation", {{"interstitial", {{"fail", {{"code", 2}, {"message", "Network"}}}}}}}});
  Close();
  const int loads_before = Count("mediation", "interstitial", "load");
  // Half a second until the reload, 0.3 s until it fails and 1.9 s of the wait: just short of the
  // retry, so only the reload has been added.
  Seconds(0.5 + 0.3 + 1.9);
  EXPECT_EQ(Count("mediation", "interstitial", "load"), loads_before + 1);
  // Crosses the 2 s mark. Had the earlier three failures still counted, this would be the fourth
  // and the wait 16 s.
  Seconds(0.2);
  EXPECT_EQ(Count("mediation", "interstitial", "load"), loads_before + 2);
}

// The load time is whole seconds of game time now less those at the request: a load asked for a fifth
// of a second in and answered on the frame a whole second begins counts that second.
struct LoadTimeCase {
  const char* name;
  double load_seconds;  // the first request goes out 0.2 s in
  // Start plus load time in frames: (0.2 + 4.8) x 60 = 300, and (0.2 + 0.3) x 60 = 30.
  int loaded_frame;
  const char* placement;
};

class InterstitialLoadTime : public AdsManagerTest, public ::testing::WithParamInterface<LoadTimeCase> {};

TEST_P(InterstitialLoadTime, IsReportedInWholeSecondsOfGameTime) {
  const LoadTimeCase& c = GetParam();
  // The facade is already built here, but its first request goes out only 0.2 s in, so the new
  // load time still applies to it.
  Behaviour({{"mediation", {{"interstitial", {{"load_seconds", c.load_seconds}}}}}});
  ASSERT_TRUE(Until([&] { return InterstitialReady(); }, c.load_seconds + 2));
  EXPECT_EQ(engine.time().frame_count, c.loaded_frame);
  // Whole seconds are cut off before subtracting: a load from 0.2 s to 5.0 s reports 5 - 0 = 5,
  // although it took 4.8 s, and one that ends at 0.5 s reports 0.
  EXPECT_EQ(Placements("inter_ad"), (std::vector<std::string>{"InterstitialAdLoadedEvent", c.placement}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterstitialLoadTime,
    ::testing::Values(LoadTimeCase{"FiveSeconds", 4.8, 300, "InterstitialAdLoadedEvent_TimeLoad_5"},
                      LoadTimeCase{"AMinute", 59.8, 3600, "InterstitialAdLoadedEvent_TimeLoad_60"},
                      LoadTimeCase{"WithinASecond", 0.3, 30, "InterstitialAdLoadedEvent_TimeLoad_0"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- banner and MREC -----------------------------------------------------------------------------

TEST_F(AdsManagerTest, TheBannerShowsOnceAskedEvenBeforeItExistsAndASecondShowDoesNothing) {
  facade->ShowBanner();  // before the network has started
  // Neither call can reach a banner yet. The wish to show it is kept and carried out once, when
  // the banner is made.
  facade->ShowBanner();
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Show Banner"));
  ASSERT_TRUE(Until([&] { return Count("mediation", "banner", "loaded") == 1; }));
  Frames(2);
  EXPECT_EQ(Count("mediation", "banner", "show"), 1) << "made visible when it was made";
  EXPECT_EQ(Count("mediation", "banner", "impression"), 1);
  EXPECT_FALSE(log.HasContaining(engine::LogLevel::Warning, "never created"))
      << "no call on a view that does not exist";
  facade->ShowBanner();
  // The show before it finds the banner already up and the second hide finds it already hidden, so
  // both counts below stay at 1.
  facade->HideBanner();
  facade->HideBanner();
  EXPECT_EQ(Count("mediation", "banner", "show"), 1);
  EXPECT_EQ(Count("mediation", "banner", "hide"), 1);
  // Starts from hidden, so the toggle counts as the second show.
  facade->ToggleBannerVisibility();
  EXPECT_TRUE(facade->IsBannerShowing());
  EXPECT_EQ(Count("mediation", "banner", "show"), 2);
  EXPECT_EQ(Placements("banner_ad"), (std::vector<std::string>{"banner_loaded"}));
}

TEST_F(AdsManagerTest, TheBottomMrecFollowsTheRemoteSwitchAndHidingItAllowsAppOpenAdsTwoSecondsLater) {
  ASSERT_TRUE(Until([&] { return Count("mediation", "mrec", "loaded") == 1; }));
  remote->show_mrec = false;
  // With the remote switch off, a request to show hides the MREC instead, which leaves a hide
  // record even though it was never shown.
  facade->ShowMRECsBottom();
  EXPECT_EQ(Count("mediation", "mrec", "show"), 0);
  EXPECT_EQ(Count("mediation", "mrec", "hide"), 1);
  remote->show_mrec = true;
  facade->ShowMRECsBottom();
  EXPECT_EQ(Count("mediation", "mrec", "show"), 1);
  // Set by hand, so that its clearing can be seen: 1.9 s after the hide it still stands, and at
  // 2.1 s it is gone.
  AppOpenAdManager::ResumeFromAds = true;
  facade->HideMRECs();
  Seconds(1.9);
  EXPECT_TRUE(AppOpenAdManager::ResumeFromAds);
  Seconds(0.2);
  EXPECT_FALSE(AppOpenAdManager::ResumeFromAds);
  // An interstitial that starts within the 2 s keeps its own mark until it closes.
  facade->SetDone();
  ASSERT_TRUE(Until([&] { return facade->CanShowInter(); }));
  // Starts the 2 s wait again just before the interstitial comes up. When the wait ends at 2 s it
  // must leave the mark alone, because by then the mark belongs to the advertisement on screen.
  facade->HideMRECs();
  Calls done;
  facade->ShowAdUnit(done.Callback(engine), "click_theme");
  Seconds(2.5);
  EXPECT_EQ(done.count, 0);
  EXPECT_TRUE(AppOpenAdManager::ResumeFromAds) << "the interstitial is still up";
}

TEST_F(AdsManagerTest, TestModeStartsNoNetworkAndCompletesEveryRequestAtOnce) {
  // The fixture has already built a facade outside test mode. It is removed and the records are
  // emptied, so that what follows comes from the test-mode facade.
  engine::DestroyImmediate(facade->node());
  records.clear();
  // The flag is set before the component wakes, since it has to be in place when the facade
  // decides whether to start a network.
  facade = Add<AdsManager>("AdsManager", [](AdsManager& a) { a.isDebug = true; });
  facade->SetDone();
  Calls unit, reward;
  facade->ShowAdUnit(unit.Callback(engine), "click_theme");
  facade->ShowRewardVideo(reward.Callback(engine), "");
  facade->ShowMRECsBottom();
  facade->ShowBanner();
  // Well past the time a first load takes, so a network started by mistake would have left MREC or
  // banner records by now.
  Seconds(3);
  EXPECT_EQ(unit.count, 1);
  EXPECT_EQ(reward.count, 1);
  EXPECT_TRUE(Events("mediation", "mrec").empty());
  EXPECT_TRUE(Events("mediation", "banner").empty());
}

// --- reports -------------------------------------------------------------------------------------

TEST_F(AdsManagerTest, AnImpressionOf1500MicrosReportsARevenueOf00015ToBothServicesInTheirFieldOrder) {
  ASSERT_TRUE(Until([&] { return Count("mediation", "banner", "loaded") == 1; }));
  facade->ShowBanner();
  Frames(3);
  std::vector<nlohmann::ordered_json> impressions, revenues;
  // The records are read back from the written file with a parser that keeps the order of the
  // fields, which the comparisons below depend on.
  for (auto& line : AnalyticsFile()) {
    if (line["name"] == "ad_impression" || line["name"] == "ad_impression_abi") impressions.push_back(line);
    if (line["kind"] == "ad_revenue") revenues.push_back(line);
  }
  ASSERT_EQ(impressions.size(), 2u);
  EXPECT_EQ(impressions[0]["name"], "ad_impression");
  EXPECT_EQ(impressions[1]["name"], "ad_impression_abi");
  // 1500 micros are 1500 / 1,000,000 = 0.0015 of the currency unit. Both impression events carry
  // the same fields.
  const nlohmann::ordered_json expected = {{"ad_platform", kMediationPlatformName},
                                           {"ad_source", "MixStage House"},
                                           {"ad_unit_name", units().mediation.banner_unit},
                                           {"ad_format", "BANNER"},
                                           {"value", 0.0015},
                                           {"currency", "USD"}};
  // Comparing the printed text makes the order of the fields and the type of each value count, not
  // only their contents.
  for (auto& line : impressions) EXPECT_EQ(line["params"].dump(), expected.dump());
  ASSERT_EQ(revenues.size(), 1u);
  EXPECT_EQ(revenues[0]["monetization_network"], "MixStage House");
  EXPECT_EQ(revenues[0]["mediation_network"], "mediation");
  EXPECT_EQ(revenues[0]["revenue"], 0.0015);
  // The revenue report differs from the impressions in three ways: the platform name starts in
  // lower case, there is an empty placement, and the value is text instead of a number.
  const nlohmann::ordered_json values = {{"ad_platform", "mixStageMediation"},
                                         {"ad_source", "MixStage House"},
                                         {"ad_unit_name", units().mediation.banner_unit},
                                         {"ad_format", "BANNER"},
                                         {"placement", ""},
                                         {"value", "0.0015"},
                                         {"currency", "USD"}};
  EXPECT_EQ(revenues[0]["params"].dump(), values.dump());
}

TEST(AdReports, NumbersReadAsTheCulturesDefaultFormatPrintsThem) {
  // The cases cover both switches to exponent form: 0.0001 is still written out while 1.5e-05 is
  // not, and 1e15 becomes "1E+15". The exponent has a capital E, a sign and at least two digits.
  const std::vector<std::pair<double, std::string>> cases = {{0.0015, "0.0015"},   {2, "2"},           {0, "0"},
                                                             {1.5e-05, "1.5E-05"}, {0.0001, "0.0001"}, {12.25, "12.25"},
                                                             {1e15, "1E+15"},      {-0.5, "-0.5"}};
  for (auto& [value, text] : cases) EXPECT_EQ(FormatCultureNumber(value), text) << value;
  EXPECT_EQ(LowerCamel("MixStageMediation"), "mixStageMediation");
}

}  // namespace
}  // namespace ads_testing
