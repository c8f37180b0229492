// The app-open controller: what completes at once, a shown advertisement's events carried from the
// network's thread to the frame loop, three load attempts, the return to the foreground, and a scene
// without a dispatcher.
#include "game/ads/AppOpenAdManager.h"

#include <thread>

#include "AdsFixture.h"

namespace ads_testing {
namespace {

// Drives the app-open controller frame by frame against simulated networks and judges it by three
// traces: how often a callback ran, which events the network recorded, and what was logged. The
// parameterised suites share one body, and each case supplies a lambda that puts the world into
// its state before the body asks for a show or simulates a return to the foreground. Waiting for a
// loaded advertisement comes before the expectations that nothing is shown, so a zero count cannot
// merely mean that none was ready.
class AppOpenTest : public AdsTest {
 public:
  void SetUp() override {
    AdsTest::SetUp();
    Build();
    // While this flag is set, a return to the foreground shows nothing, as the DuringStartUp case
    // checks by setting it again.
    appOpen->isStart = false;
  }
  // A failed ASSERT leaves only this helper, not the test that called it; the failure is recorded
  // and the caller's next line still runs.
  void WaitForAd() {
    ASSERT_TRUE(Until([&] { return appOpen->IsAdAvailable(); }));
  }
};

// prepare runs after an advertisement has loaded and just before the show, so it has to undo or
// block a state that would otherwise show. The name is also compared in the test body, so renaming
// AlreadyShowing changes what is expected there.
struct AtOnceCase {
  const char* name;
  std::function<void(AdsTest&)> prepare;
};

class AppOpenAtOnce : public AppOpenTest, public ::testing::WithParamInterface<AtOnceCase> {};

TEST_P(AppOpenAtOnce, CompletesInTheSameCallAndShowsNothing) {
  WaitForAd();
  GetParam().prepare(*this);
  Calls done;
  appOpen->ShowAdIfAvailable(done.Callback(engine));
  EXPECT_EQ(done.count, 1);
  // The extra second gives a late second completion time to appear; the count must still be 1
  // after it.
  Seconds(1);
  EXPECT_EQ(done.count, 1);
  // In AlreadyShowing the one show comes from prepare itself, so 1 means the request under test
  // added none. The std::string makes this a comparison of text rather than of pointers.
  EXPECT_EQ(Count("admanager", "app_open", "show"), GetParam().name == std::string("AlreadyShowing") ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppOpenAtOnce,
    ::testing::Values(AtOnceCase{"TestMode", [](AdsTest& t) { t.facade->isDebug = true; }},
                      AtOnceCase{"SwitchedOffRemotely", [](AdsTest& t) { t.remote->appOpenAds = 0; }},
                      AtOnceCase{"NoneLoaded", [](AdsTest& t) { t.appOpen->ad.reset(); }},
                      AtOnceCase{"AlreadyShowing", [](AdsTest& t) { t.appOpen->ShowAdIfAvailable(nullptr); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppOpenTest, EventsFromTheNetworksThreadAreHandledOnTheFrameLoopAndThePaidEventCompletes) {
  WaitForAd();
  const std::thread::id main = std::this_thread::get_id();
  std::thread::id ran_on;
  Calls done;
  // A handwritten callback instead of done.Callback, because the thread it runs on has to be noted
  // as well as the count.
  appOpen->ShowAdIfAvailable([&] {
    ran_on = std::this_thread::get_id();
    ++done.count;
  });
  ASSERT_TRUE(Until([&] { return done.count > 0; }, 1));
  EXPECT_EQ(ran_on, main);
  EXPECT_TRUE(FullScreen()) << "the paid event comes while it is still up";
  EXPECT_TRUE(appOpen->isShowingAd);
  EXPECT_TRUE(Logged("Displayed app open ad"));
  EXPECT_TRUE(Logged("Recorded ad impression"));
  EXPECT_TRUE(Logged("Received paid event. (currency: USD, value: 1500"));
  // Load and show are left out; the remaining app-open events must carry the network's thread.
  // Together with ran_on being the main thread, this shows that the event crossed over before the
  // callback ran.
  for (auto& [type, f] : records)
    if (type == "ad" && f.value("format", "") == "app_open" && f["event"] != "load" && f["event"] != "show")
      EXPECT_EQ(f["thread"], "sdk") << f.dump();
  Close();
  Frames(2);
  // The close is handled too, but the paid event has already used up the callback, so the count
  // stays at 1.
  EXPECT_EQ(done.count, 1);
  EXPECT_FALSE(appOpen->isShowingAd);
  EXPECT_FALSE(appOpen->IsAdAvailable());
  WaitForAd();  // the next one loads after the close
}

TEST_F(AppOpenTest, ThreeFailedLoadsInARowEndTheLoadingForTheRun) {
  // The controller from SetUp has to go first, and the failing behaviour and the cleared records
  // must be in place before its successor is added. Otherwise a successful load or an earlier
  // record would spoil the count of three.
  engine::DestroyImmediate(appOpen->node());
  Behaviour({{"admanager", {{"app_open", {{"fail", {{"code", 3}, {"message", "Timeout"}}}}}}}});
  records.clear();
  appOpen = Add<AppOpenAdManager>("AppOpenAdManager");
  // Long enough for a fourth attempt to show up in the count if the controller made one.
  Seconds(5);
  EXPECT_EQ(Count("admanager", "app_open", "load"), 3);
  EXPECT_EQ(appOpen->tierIndex, 1);
  EXPECT_TRUE(Logged("======Failed to load the ad. (reason: Timeout)"));
  Calls done;
  appOpen->ShowAdIfAvailable(done.Callback(engine));
  EXPECT_EQ(done.count, 1);
}

// shows is the expected outcome of the return: true means exactly one app-open show in the whole
// test, false means none.
struct ForegroundCase {
  const char* name;
  std::function<void(AppOpenTest&)> before;  // what happened before the player left
  bool shows;
};

class ForegroundReturn : public AppOpenTest, public ::testing::WithParamInterface<ForegroundCase> {};

TEST_P(ForegroundReturn, ShowsAnAppOpenAdvertisementOnlyWhenTheGameDidNotSendThePlayerAway) {
  facade->SetDone();
  WaitUntilLoaded();
  WaitForAd();
  GetParam().before(*this);
  engine.app().NotifyPause(true);
  Seconds(1);
  engine.app().NotifyPause(false);
  Frames(2);
  EXPECT_EQ(Count("admanager", "app_open", "show"), GetParam().shows ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForegroundReturn,
    ::testing::Values(ForegroundCase{"AfterAnInterstitialClosed",
                                     [](AppOpenTest& t) {
                                       t.facade->ShowAdUnit(nullptr, "click_theme");
                                       t.Frames(2);
                                       t.Close();
                                       // These frames let the close be handled before the pause
                                       // begins, so the return that follows counts as the player's
                                       // own.
                                       t.Frames(2);
                                     },
                                     true},
                      ForegroundCase{"WhileARewardedAdIsUp",
                                     [](AppOpenTest& t) {
                                       // There is no Close here, so the rewarded advertisement is
                                       // still up when the pause arrives.
                                       t.facade->ShowRewardVideo(nullptr, "");
                                       t.Frames(2);
                                     },
                                     false},
                      ForegroundCase{"AfterARewardedAdFailedToDisplay",
                                     [](AppOpenTest& t) {
                                       // Set before the request so that this very show fails. The
                                       // failed display still keeps the next return from showing
                                       // an app-open advertisement.
                                       t.Behaviour({{"mediation", {{"rewarded", {{"display_fails", true}}}}}});
                                       t.facade->ShowRewardVideo(nullptr, "");
                                       t.Frames(2);
                                     },
                                     false},
                      ForegroundCase{"DuringStartUp", [](AppOpenTest& t) { t.appOpen->isStart = true; }, false},
                      ForegroundCase{"ResumeAdsSwitchedOff",
                                     [](AppOpenTest&) { AppOpenAdManager::ConfigResumeApp = false; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A full-screen advertisement the game opened, and how the player leaves it.
struct AwayCase {
  const char* name;
  // Each case ends with Close and runs no frames after it, which leaves the order of the close and
  // the return to the test body.
  std::function<void(AppOpenTest&)> show_and_leave;
};

// Four ways of leaving times two orders give eight tests; the bool is true when the network's
// close comes first.
class BackFromTheGamesOwnAd : public AppOpenTest, public ::testing::WithParamInterface<std::tuple<AwayCase, bool>> {};

// The device tells of the return to the game and the network of the close in either order: neither
// brings an app-open advertisement on top of the one just closed, and a later return of the player's
// own still may.
TEST_P(BackFromTheGamesOwnAd, ShowsNoAppOpenAdvertisementWhicheverComesFirst) {
  const auto& [away, networks_first] = GetParam();
  // The network tells of the close the frame after it heard the tap; the device tells of the return
  // on the next frame, or a quarter of a second later.
  hub().networks_before_overlay = networks_first;
  const double resume = networks_first ? 0.25 : 0.0;
  // The delay is captured by value, so the stored function does not depend on this local variable.
  overlay().resume_delay = [resume] { return resume; };
  facade->SetDone();
  WaitUntilLoaded();
  WaitForAd();
  // One case shows this interstitial directly, so it must be ready too; the pointer is tested
  // first because it can be null until then.
  ASSERT_TRUE(Until([&] { return secondary->interstitial() && secondary->interstitial()->CanShowAd(); }));
  // The return to the game joins the network's records, to see which came first.
  engine.app().on_pause.Subscribe(this, [this](bool paused) { records.push_back({"pause", {{"paused", paused}}}); });
  // Records from here on belong to the advertisement about to be shown; the loads already recorded
  // keep this index above zero.
  const size_t first = records.size();
  away.show_and_leave(*this);
  // Half a second covers the longer return delay of 0.25, so both events are recorded before the
  // checks.
  Seconds(0.5);
  // Unsubscribed before the second pause, so that only the return from the advertisement is in the
  // records.
  engine.app().on_pause.Unsubscribe(this);
  ASSERT_FALSE(FullScreen()) << "the advertisement is gone";
  EXPECT_EQ(Count("admanager", "app_open", "show"), 0);
  size_t close_at = 0, back_at = 0;
  for (size_t i = first; i < records.size(); ++i) {
    const auto& [type, fields] = records[i];
    if (type == "ad" && fields.value("event", "") == "close") close_at = i;
    if (type == "pause" && fields["paused"] == false) back_at = i;
  }
  // Zero stands for "not seen", which works because the search starts above index zero.
  ASSERT_TRUE(close_at && back_at);
  // Confirms that the arranged order really happened; without it both variants could pass while
  // testing the same sequence.
  EXPECT_EQ(close_at < back_at, networks_first);
  engine.app().NotifyPause(true);
  Seconds(1);
  engine.app().NotifyPause(false);
  Frames(2);
  // The count was 0 after the first return, so this single show belongs to the second one.
  EXPECT_EQ(Count("admanager", "app_open", "show"), 1) << "the player's own return";
}

INSTANTIATE_TEST_SUITE_P(Orders, BackFromTheGamesOwnAd,
                         ::testing::Combine(::testing::Values(AwayCase{"Interstitial",
                                                                       [](AppOpenTest& t) {
                                                                         t.facade->ShowAdUnit(nullptr, "click_theme");
                                                                         t.Frames(2);
                                                                         t.Close();
                                                                       }},
                                                              AwayCase{"AdManagersInterstitial",
                                                                       [](AppOpenTest& t) {
                                                                         t.secondary->ShowAdInter(nullptr);
                                                                         t.Frames(2);
                                                                         t.Close();
                                                                       }},
                                                              AwayCase{"RewardedClosedEarly",
                                                                       [](AppOpenTest& t) {
                                                                         t.facade->ShowRewardVideo(nullptr, "");
                                                                         t.Frames(2);
                                                                         t.Close();
                                                                       }},
                                                              AwayCase{"RewardedAfterTheReward",
                                                                       [](AppOpenTest& t) {
                                                                         t.facade->ShowRewardVideo(nullptr, "");
                                                                         // Waits for the reward before closing, whereas the
                                                                         // case above closes after two frames.
                                                                         t.WaitForReward();
                                                                         t.Close();
                                                                       }}),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_CloseFirst" : "_ReturnFirst");
                         });

TEST_F(AppOpenTest, ANetworkThatAnswersTwiceCompletesOnceAndKeepsOneAdvertisement) {
  WaitForAd();
  // Set after the first load, so that load answers once; the close and the reload then answer
  // twice.
  Behaviour({{"admanager", {{"app_open", {{"answers_twice", true}}}}}});
  Calls done;
  appOpen->ShowAdIfAvailable(done.Callback(engine));
  Close();
  Frames(2);
  EXPECT_EQ(done.count, 1);
  // Both closes reached the controller, yet the callback ran once: the second is logged and
  // dropped.
  EXPECT_EQ(Count("admanager", "app_open", "close"), 2);
  EXPECT_TRUE(Logged("App open ad: closed of an advertisement no longer shown is ignored"));
  WaitForAd();
  Frames(2);
  // 1 answer from the first load plus 2 from the reload makes 3, although only 2 loads were
  // requested.
  EXPECT_EQ(Count("admanager", "app_open", "loaded"), 3) << "the first load, and the reload's answer twice";
  EXPECT_TRUE(Logged("App open ad: an answer to no request in flight is ignored"));
  EXPECT_EQ(Count("admanager", "app_open", "load"), 2) << "the second answer starts no load of its own";
}

// Derives from AdsTest directly because AppOpenTest's SetUp would already have built the world
// with the default arguments.
class AppOpenWithoutDispatcher : public AdsTest {};

TEST_F(AppOpenWithoutDispatcher, TheLostEventsAreLoggedOnTheFrameLoopAndShowingCompletesAtOnce) {
  Build(false, /*dispatcher=*/false);
  Seconds(1);
  EXPECT_FALSE(appOpen->IsAdAvailable()) << "the load's answer had no way to the frame loop";
  EXPECT_TRUE(log.HasContaining(engine::LogLevel::Error, "AppOpenAdManager: No MainThreadDispatcher object was found"));
  // With no advertisement held, the request completes within the call itself and needs no event
  // handed over from the network.
  appOpen->ad = nullptr;
  Calls done;
  appOpen->ShowAdIfAvailable(done.Callback(engine));
  EXPECT_EQ(done.count, 1);
}

}  // namespace
}  // namespace ads_testing
