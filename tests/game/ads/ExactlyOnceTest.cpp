// Whatever the networks and the player do, every ShowAdUnit and ShowAdIfAvailable callback runs
// exactly once and every ShowRewardVideo callback at most once, on the frame loop. A seeded random
// driver mixes requests, network behaviour (no fill, slow loads, failed displays, every answer twice),
// closes, clicks, pauses, a frozen game clock and events the networks raise out of turn; at the end
// every advertisement still up is closed.
#include <map>
#include <random>
#include <thread>

#include "AdsFixture.h"

namespace ads_testing {
namespace {

class ExactlyOnce : public AdsTest, public ::testing::WithParamInterface<uint32_t> {
 public:
  enum class Kind { Unit, Rewarded, AppOpen };
  struct Request {
    Kind kind;
    int runs = 0;
    bool off_main = false;
  };

  std::function<void()> Track(Kind kind) {
    const int id = int(requests.size());
    requests.push_back({kind});
    return [this, id] {
      Request& r = requests[id];
      ++r.runs;
      if (std::this_thread::get_id() != main) r.off_main = true;
    };
  }

  // One random change of what a network does, for one format or all.
  Json RandomBehaviour() {
    static const char* kMediation[] = {"interstitial", "rewarded", "all"};
    static const char* kAdManager[] = {"interstitial", "app_open", "all"};
    const bool mediation_side = Roll(2) == 0;
    const std::string format = mediation_side ? kMediation[Roll(3)] : kAdManager[Roll(3)];
    Json change;
    switch (Roll(4)) {
      case 0: change = {{"fill", Roll(3) == 0 ? 0.0 : 1.0}}; break;
      case 1: change = {{"load_seconds", Roll(2) == 0 ? 0.3 : 3.0}}; break;
      case 2: change = {{"display_fails", Roll(4) == 0}}; break;
      default: change = {{"answers_twice", Roll(3) == 0}}; break;
    }
    return {{mediation_side ? "mediation" : "admanager", {{format, change}}}};
  }

  // An event the mediation network raises out of turn, or an old app-open advertisement's close
  // raised again from another thread.
  void OutOfTurn() {
    services::AdInfo info;
    const std::string inter = units().mediation.interstitial_unit, rewarded = units().mediation.rewarded_unit;
    switch (Roll(4)) {
      case 0: mediation().interstitial.hidden.Raise(inter, info); break;
      case 1: mediation().interstitial.display_failed.Raise(inter, services::AdError{-1, "late"}, info); break;
      case 2: mediation().rewarded.reward_received.Raise(rewarded, services::AdReward{}, info); break;
      default:
        if (old_app_open) std::thread([ad = old_app_open] { ad->on_closed.Raise(); }).join();
    }
  }

  int Roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

  std::mt19937 random{GetParam()};
  std::vector<Request> requests;
  std::shared_ptr<services::AppOpenAd> old_app_open;
  const std::thread::id main = std::this_thread::get_id();
};

TEST_P(ExactlyOnce, EveryCallbackRunsAsPromisedOnTheFrameLoop) {
  Build();
  appOpen->isStart = false;
  remote->ads_interval_android = 3;
  static const char* kPlacements[] = {"click_theme", "click_back_home", "click_reset", "break_ads", "60s_not_click"};
  for (int step = 0; step < 800; ++step) {
    if (appOpen->ad) old_app_open = appOpen->ad;
    switch (Roll(15)) {
      case 0:
      case 1: facade->ShowAdUnit(Track(Kind::Unit), kPlacements[Roll(5)], nullptr, Roll(3) == 0); break;
      case 2: facade->ShowRewardVideo(Track(Kind::Rewarded), ""); break;
      case 3: appOpen->ShowAdIfAvailable(Track(Kind::AppOpen)); break;
      case 4: facade->SetDone(); break;
      case 5: engine.app().NotifyPause(Roll(2) == 0); break;
      case 6:
        if (FullScreen() && FullScreen()->closable) Tap("close");
        break;
      case 7:
        if (FullScreen()) Tap("creative");
        break;
      case 8: Behaviour(RandomBehaviour()); break;
      case 9: engine.time().time_scale = Roll(3) == 0 ? 0 : 1; break;
      case 10:
      case 11: facade->LoadFullAds(); break;
      case 12: OutOfTurn(); break;
      default: Frames(1 + Roll(120)); break;
    }
  }
  // Everything still up is closed; the networks behave again so nothing new fails to close.
  Behaviour({{"mediation", {{"all", {{"display_fails", false}}}}}, {"admanager", {{"all", {{"display_fails", false}}}}}});
  engine.time().time_scale = 1;
  engine.app().NotifyPause(false);
  for (int quiet = 0, i = 0; quiet < 120 && i < 60 * 300; ++i) {
    const services::AdView* up = FullScreen();
    if (up && up->closable) {
      Tap("close");
      quiet = 0;
    } else {
      Frames();
      quiet = up ? 0 : quiet + 1;
    }
  }
  ASSERT_FALSE(FullScreen());
  std::map<Kind, int> made;
  for (size_t id = 0; id < requests.size(); ++id) {
    const Request& r = requests[id];
    ++made[r.kind];
    EXPECT_FALSE(r.off_main) << "request " << id;
    if (r.kind == Kind::Rewarded)
      EXPECT_LE(r.runs, 1) << "rewarded request " << id;
    else
      EXPECT_EQ(r.runs, 1) << (r.kind == Kind::Unit ? "ShowAdUnit " : "ShowAdIfAvailable ") << id;
  }
  EXPECT_GT(made[Kind::Unit], 0);
  EXPECT_GT(Count("mediation", "interstitial", "show") + Count("admanager", "interstitial", "show"), 0) << "some were shown";
}

INSTANTIATE_TEST_SUITE_P(Seeds, ExactlyOnce, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

}  // namespace
}  // namespace ads_testing
