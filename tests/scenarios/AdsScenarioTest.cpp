// The ad facade and its controllers in whole-program runs: the scripts call the facade as the shell
// does and act on what the simulated networks show; the trace tells when each callback ran.
#include <httplib.h>

#include <cmath>
#include <map>
#include <thread>

#include "ScenarioHarness.h"

namespace {

using scenario::Json;
using scenario::Outcome;
using scenario::ScenarioTest;

using scenario::Where;

// Frames of each call's callback runs, by call id.
std::map<int, std::vector<int>> DoneFrames(const Outcome& r) {
  std::map<int, std::vector<int>> out;
  for (const Json& d : r.OfType("call_done")) {
    EXPECT_EQ(d["thread"], "main") << d.dump();
    out[d["id"].get<int>()].push_back(d["frame"].get<int>());
  }
  return out;
}

int CallFrame(const Outcome& r, int id) {
  for (const Json& c : r.OfType("call"))
    if (c["id"] == id) return c["frame"];
  ADD_FAILURE() << "no call " << id;
  return -1;
}

// How often each placement of the analytics event `name` was reported.
std::map<std::string, int> Placements(const Outcome& r, const std::string& name) {
  std::map<std::string, int> out;
  for (const Json& a : Where(r, "analytics", {{"name", name}})) ++out[a["params"]["placement"].get<std::string>()];
  return out;
}

// The frame at which the script's step `index` (from 0) ran.
int StepFrame(const Outcome& r, int index) {
  for (const Json& s : r.OfType("step"))
    if (s["index"] == index) return s["frame"];
  ADD_FAILURE() << "no step " << index;
  return -1;
}

bool HasLog(const Outcome& r, const std::string& text, const char* level = "info") {
  return !Where(r, "log", {{"level", level}, {"text", text}}).empty();
}

// The node at `path` in the dump labelled `label`, or null.
Json NodeIn(const Outcome& r, const std::string& label, const std::string& path) {
  for (const Json& d : Where(r, "dump", {{"label", label}})) {
    std::vector<std::string> names;
    for (size_t start = 0, end; start <= path.size(); start = end + 1) {
      end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      names.push_back(path.substr(start, end - start));
    }
    const Json* level = &d["scenes"][0]["roots"];
    const Json* found = nullptr;
    for (const std::string& name : names) {
      found = nullptr;
      for (const Json& n : *level)
        if (n["name"] == name) found = &n;
      if (!found) return nullptr;
      if (found->contains("children")) level = &(*found)["children"];
    }
    return *found;
  }
  return nullptr;
}

// A remote configuration server answering `body` while it lives; Flag() points a run at it.
class RemoteConfigServer {
 public:
  explicit RemoteConfigServer(std::string body) {
    server_.set_keep_alive_max_count(1);
    server_.Get("/config",
                [body](const httplib::Request&, httplib::Response& res) { res.set_content(body, "application/json"); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    serving_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~RemoteConfigServer() {
    server_.stop();
    serving_.join();
  }
  std::string Flag() const {
    return "--set Services.remote_config.address=http://127.0.0.1:" + std::to_string(port_) + "/config";
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread serving_;
};

void ExpectNoFaults(const Outcome& r) {
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(Where(r, "log", {{"level", "exception"}}).empty());
}

TEST_F(ScenarioTest, InterstitialsWaitForDoneAdsAndTheIntervalUnlessTheCallerIgnoresIt) {
  Outcome r = Sim("ads_interstitials.json");
  ExpectNoFaults(r);
  auto done = DoneFrames(r);
  // 1: before "done_ads", at once and without an opportunity counted.
  EXPECT_EQ(done[1], std::vector<int>{CallFrame(r, 1)});
  const std::vector<Json> opportunities = Where(r, "analytics", {{"name", "af_inters_logicgame"}});
  ASSERT_EQ(opportunities.size(), 2u);
  EXPECT_EQ(opportunities[0]["frame"], CallFrame(r, 3));
  // 3: shown; its callback runs at the close, once.
  const std::vector<Json> closes =
      Where(r, "ad", {{"network", "mediation"}, {"format", "interstitial"}, {"event", "close"}});
  ASSERT_EQ(closes.size(), 2u);
  EXPECT_EQ(done[3], std::vector<int>{closes[0]["frame"].get<int>()});
  // 4: within the interval, at once with "miss time"; 5: ignoring it, shown until its close.
  EXPECT_EQ(done[4], std::vector<int>{CallFrame(r, 4)});
  EXPECT_EQ(Where(r, "log", {{"text", "miss time"}}).at(0)["frame"], CallFrame(r, 4));
  EXPECT_EQ(done[5], std::vector<int>{closes[1]["frame"].get<int>()});
  const std::vector<Json> shows =
      Where(r, "ad", {{"network", "mediation"}, {"format", "interstitial"}, {"event", "show"}});
  ASSERT_EQ(shows.size(), 2u);
  EXPECT_EQ(shows[0]["placement"], "click_back_home");
  EXPECT_EQ(shows[1]["placement"], "break_ads");
  EXPECT_TRUE(Where(r, "ad", {{"format", "app_open"}, {"event", "show"}}).empty())
      << "the game's own ads are no return";
}

// An analytics line carries the game time of its frame, as every line does, and the wall-clock stamp
// the analytics file gives the event (the simulated clock starts at 2026-01-01 00:00).
TEST_F(ScenarioTest, AnalyticsLinesKeepTheGameTimeAndTheirOwnWallClockStamp) {
  Outcome r = Sim("ads_interstitials.json");
  ExpectNoFaults(r);
  std::map<int, double> game_time;
  for (const Json& line : r.lines)
    if (line["type"] != "analytics") game_time.try_emplace(line["frame"].get<int>(), line["t"].get<double>());
  const std::vector<Json> analytics = r.OfType("analytics");
  ASSERT_FALSE(analytics.empty());
  int compared = 0;
  for (const Json& a : analytics) {
    SCOPED_TRACE(a.dump());
    if (auto it = game_time.find(a["frame"].get<int>()); it != game_time.end()) {
      EXPECT_EQ(a["t"].get<double>(), it->second);
      ++compared;
    }
    EXPECT_LT(a["t"].get<double>(), 3600) << "game time, not the wall clock";
    EXPECT_NEAR(a["wall_time"].get<double>(), 1767225600 + a["rt"].get<double>(), 1e-6);
  }
  EXPECT_GT(compared, 0);
}

TEST_F(ScenarioTest, TheRewardPaysAFifthOfASecondOfRealTimeLaterAndAnEarlyCloseIsPaidAtTheNextInterstitial) {
  Outcome r = Sim("ads_rewarded.json");
  ExpectNoFaults(r);
  auto done = DoneFrames(r);
  const std::vector<Json> rewards = Where(r, "ad", {{"format", "rewarded"}, {"event", "reward"}});
  ASSERT_EQ(rewards.size(), 1u) << "the second was closed before its reward";
  const std::vector<Json> paid = Where(r, "call_done", {{"id", 2}});
  ASSERT_EQ(paid.size(), 1u);
  EXPECT_NEAR(paid[0]["rt"].get<double>() - rewards[0]["rt"].get<double>(), 0.2, 1e-6);
  EXPECT_EQ(paid[0]["t"], rewards[0]["t"]) << "game time was frozen all along";
  // 3 was left early; the interstitial 4 closes and pays both, its own first.
  const std::vector<Json> closes =
      Where(r, "ad", {{"network", "mediation"}, {"format", "interstitial"}, {"event", "close"}});
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(done[4], std::vector<int>{closes[0]["frame"].get<int>()});
  EXPECT_EQ(done[3], std::vector<int>{closes[0]["frame"].get<int>()});
  const std::vector<Json> order = r.OfType("call_done");
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[1]["id"], 4);
  EXPECT_EQ(order[2]["id"], 3);
}

TEST_F(ScenarioTest, WithNothingToShowInterstitialsCompleteAtOnceRewardedAsksToastAndLoadsBackOff) {
  Outcome r = Sim("ads_not_ready.json");
  ExpectNoFaults(r);
  auto done = DoneFrames(r);
  EXPECT_EQ(done[2], std::vector<int>{CallFrame(r, 2)});
  EXPECT_EQ(done.count(3), 0u);
  EXPECT_EQ(done.count(4), 0u);
  EXPECT_TRUE(HasLog(r, "Interstitial ad is not ready yet.", "error"));
  std::vector<std::string> toasts;
  for (const Json& t : r.OfType("toast")) toasts.push_back(t["text"]);
  EXPECT_EQ(toasts, (std::vector<std::string>{"Ads not ready yet!", "Ads not ready yet!", "No internet connection!"}));
  std::map<std::string, int> placements = Placements(r, "reward_ad");
  EXPECT_EQ(placements["RewardedVideoAdNotReady_InternetReady"], 1);
  EXPECT_EQ(placements["RewardedVideoAdNotReady_InternetNotReady"], 1);
  // Each failed interstitial load is tried again 2, 4, then 8 s after it failed.
  const std::vector<Json> loads =
      Where(r, "ad", {{"network", "mediation"}, {"format", "interstitial"}, {"event", "load"}});
  const std::vector<Json> fails =
      Where(r, "ad", {{"network", "mediation"}, {"format", "interstitial"}, {"event", "failed"}});
  ASSERT_GE(loads.size(), 4u);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(loads[i + 1]["rt"].get<double>() - fails[i]["rt"].get<double>(), 2 << i, 0.02) << "retry " << i + 1;
}

TEST_F(ScenarioTest, ComingBackAfterAnInterstitialShowsAnAppOpenAdvertisementButNotWhileARewardedOneIsUp) {
  Outcome r = Sim("ads_app_open.json");
  ExpectNoFaults(r);
  // Steps 10 and 19 bring the game back: after the closed interstitial, then with the rewarded one up.
  const int after_interstitial = StepFrame(r, 10), rewarded_up = StepFrame(r, 19);
  const std::vector<Json> shows = Where(r, "ad", {{"format", "app_open"}, {"event", "show"}});
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0]["frame"], after_interstitial);
  const std::vector<Json> rewarded = Where(r, "ad", {{"format", "rewarded"}, {"event", "show"}});
  ASSERT_EQ(rewarded.size(), 1u);
  EXPECT_LT(rewarded[0]["frame"].get<int>(), rewarded_up);
  EXPECT_TRUE(Where(r, "ad", {{"format", "rewarded"}, {"event", "close"}}).empty()) << "still up at the return";
  for (const Json& e : Where(r, "ad", {{"format", "app_open"}}))
    if (e["event"] != "load" && e["event"] != "show") EXPECT_EQ(e["thread"], "sdk") << e.dump();
  EXPECT_TRUE(HasLog(r, "Displayed app open ad"));
}

TEST_F(ScenarioTest, WithAppOpenAdsSwitchedOffRemotelyTheRequestCompletesInTheSameCall) {
  RemoteConfigServer remote("{\"appOpenAds\": 0}");
  Outcome r = Sim("ads_app_open_off.json", remote.Flag());
  ExpectNoFaults(r);
  ASSERT_TRUE(HasLog(r, "Remote data loaded and ready (last fetch time 2026-01-01 00:00:00 UTC)."));
  auto done = DoneFrames(r);
  EXPECT_EQ(done[1], std::vector<int>{CallFrame(r, 1)});
  EXPECT_TRUE(Where(r, "ad", {{"format", "app_open"}, {"event", "show"}}).empty()) << "not on the return either";
}

TEST_F(ScenarioTest, TheMrecOverlayAlternatesWithTheBannerOnItsTimersAndItsCloseButtonBringsTheBanner) {
  Outcome r = Sim("ads_overlay.json");
  ExpectNoFaults(r);
  const std::string view = "Canvas/AlwaysOnTop/_mrecView";
  EXPECT_EQ(NodeIn(r, "overlay up", view)["active"], true);
  EXPECT_EQ(NodeIn(r, "banner up", view)["active"], false);
  EXPECT_EQ(NodeIn(r, "closed", view)["active"], false);
  EXPECT_EQ(NodeIn(r, "back", view)["active"], true);
  const std::vector<Json> banner = Where(r, "ad", {{"network", "mediation"}, {"format", "banner"}, {"event", "show"}});
  const std::vector<Json> mrec = Where(r, "ad", {{"network", "mediation"}, {"format", "mrec"}, {"event", "show"}});
  ASSERT_EQ(banner.size(), 2u);
  EXPECT_EQ(banner[0]["frame"], 5 * 60) << "the first overlay ends after time_show_collap";
  int tap = -1;
  for (const Json& s : r.OfType("step"))
    if (s["step"] == "tap") tap = s["frame"];
  EXPECT_NEAR(banner[1]["frame"].get<int>(), tap, 2) << "the close button shows the banner";
  // The MREC is created a second after the network starts, when the first overlay is already up (its
  // frame stays empty), so the MREC itself shows from the second overlay: at 30 s, and after the close
  // at 31 s the show task's end at 35 s restarts the wait: 60 s.
  ASSERT_EQ(mrec.size(), 2u);
  EXPECT_EQ(mrec[0]["frame"], 30 * 60);
  EXPECT_EQ(mrec[1]["frame"], 60 * 60);
}

TEST_F(ScenarioTest, ANetworkThatAnswersEverythingTwiceRunsEachCallbackOnceAndTheGamePlaysOn) {
  Outcome r = Sim("ads_faults.json");
  ExpectNoFaults(r);
  auto done = DoneFrames(r);
  for (int id : {2, 3, 4}) EXPECT_EQ(done[id].size(), 1u) << "call " << id;
  // The trace writes each network event once; the facade saw the reward twice and paid once.
  EXPECT_EQ(Placements(r, "reward_ad")["RewardedVideoAdRewardedEvent"], 2) << "the reward came twice";
  EXPECT_TRUE(HasLog(r, "App open ad: closed of an advertisement no longer shown is ignored"));
  EXPECT_TRUE(HasLog(r, "App open ad: an answer to no request in flight is ignored"));
  EXPECT_EQ(r.OfType("haptic").size(), 1u) << "the drop after the ads placed a performer";
}

TEST_F(ScenarioTest, ANetworkThatNeverAnswersLeavesEveryRequestCompletedAndTheGamePlayable) {
  Outcome r = Sim("ads_silent.json");
  ExpectNoFaults(r);
  auto done = DoneFrames(r);
  for (int id : {2, 3, 4, 6}) EXPECT_EQ(done[id].size(), 1u) << "call " << id;
  EXPECT_EQ(done[4], std::vector<int>{CallFrame(r, 4)}) << "nothing loaded since: at once";
  EXPECT_EQ(done[6], std::vector<int>{CallFrame(r, 6)});
  EXPECT_EQ(done.count(5), 0u) << "the rewarded request toasts instead";
  EXPECT_EQ(r.OfType("haptic").size(), 1u);
}

TEST_F(ScenarioTest, ARequestWhileAnAdIsUpAndARewardRequestDuringTheRewardWaitLoseNoCallback) {
  Outcome r = Sim("ads_mends.json");
  ExpectNoFaults(r);
  auto done = DoneFrames(r);
  // 3 ignores the interval while 2's interstitial is up: 3 at once, 2 still at its own close.
  const std::vector<Json> closes =
      Where(r, "ad", {{"network", "mediation"}, {"format", "interstitial"}, {"event", "close"}});
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(done[3], std::vector<int>{CallFrame(r, 3)});
  EXPECT_EQ(done[2], std::vector<int>{closes[0]["frame"].get<int>()});
  EXPECT_TRUE(Where(r, "call_has_ad", {{"id", 3}}).empty());
  // 5 is asked for within the fifth of a second after 4's reward: each is paid after its own reward.
  const std::vector<Json> rewards = Where(r, "ad", {{"format", "rewarded"}, {"event", "reward"}});
  ASSERT_EQ(rewards.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const std::vector<Json> paid = Where(r, "call_done", {{"id", 4 + i}});
    ASSERT_EQ(paid.size(), 1u) << "call " << 4 + i;
    EXPECT_NEAR(paid[0]["rt"].get<double>() - rewards[i]["rt"].get<double>(), 0.2, 1e-6) << "call " << 4 + i;
  }
  EXPECT_LT(CallFrame(r, 5), done[4].at(0)) << "the second request came during the wait";
}

// The facade's test mode stops the mediation network and the app-open advertisement; the native
// cards follow their own rules and fill as ever, and the ad manager's collapsible banner follows its
// controller's own test mode.
TEST_F(ScenarioTest, InTestModeEveryRequestCompletesAtOnceAndOnlyNativeCardsAndTheCollapsibleBannerShow) {
  struct Case {
    const char* flags;
    bool collapsible;
  };
  for (const Case& c : {Case{"--set AdsManager.isDebug=true", true},
                        Case{"--set AdsManager.isDebug=true --set SecondaryAdsManager.isDebug=true", false}}) {
    SCOPED_TRACE(c.flags);
    Outcome r = Sim("ads_test_mode.json", c.flags);
    ExpectNoFaults(r);
    auto done = DoneFrames(r);
    for (int id : {1, 3, 4, 5}) EXPECT_EQ(done[id], std::vector<int>{CallFrame(r, id)}) << "call " << id;
    EXPECT_TRUE(Where(r, "ad", {{"network", "mediation"}}).empty()) << "the mediation network is never started";
    EXPECT_TRUE(Where(r, "ad", {{"format", "app_open"}, {"event", "show"}}).empty())
        << "not on the return to the game either";
    EXPECT_EQ(NodeIn(r, "after", "Canvas/AlwaysOnTop/_mrecView")["active"], false);
    EXPECT_FALSE(Where(r, "ad", {{"format", "native"}, {"event", "impression"}}).empty()) << "the stage's native card";
    EXPECT_EQ(Where(r, "ad", {{"format", "collapsible_banner"}, {"event", "show"}}).empty(), !c.collapsible);
    EXPECT_EQ(Where(r, "ad", {{"format", "interstitial"}, {"event", "load"}}).empty(), !c.collapsible)
        << "the ad manager's interstitial loads outside its controller's test mode only";
  }
}

TEST_F(ScenarioTest, WithoutAMediationInterstitialTheAdManagersOwnShowsAndKeepsItsOwnInterval) {
  Outcome r = Sim("ads_fallback.json");
  ExpectNoFaults(r);
  auto done = DoneFrames(r);
  const std::vector<Json> shows =
      Where(r, "ad", {{"network", "admanager"}, {"format", "interstitial"}, {"event", "show"}});
  const std::vector<Json> closes =
      Where(r, "ad", {{"network", "admanager"}, {"format", "interstitial"}, {"event", "close"}});
  ASSERT_EQ(shows.size(), 2u);
  ASSERT_EQ(closes.size(), 2u);
  EXPECT_EQ(shows[0]["frame"], CallFrame(r, 2));
  EXPECT_EQ(done[2], std::vector<int>{closes[0]["frame"].get<int>()});
  // 3 comes within its interval: at once, without the not-ready error; 4 after it shows again.
  EXPECT_EQ(done[3], std::vector<int>{CallFrame(r, 3)});
  EXPECT_FALSE(HasLog(r, "Interstitial ad is not ready yet.", "error"));
  EXPECT_EQ(shows[1]["frame"], CallFrame(r, 4));
  EXPECT_EQ(done[4], std::vector<int>{closes[1]["frame"].get<int>()});
  // The used advertisement is replaced half a second after each close.
  const std::vector<Json> loads =
      Where(r, "ad", {{"network", "admanager"}, {"format", "interstitial"}, {"event", "load"}});
  for (const Json& close : closes) {
    bool reloaded = false;
    for (const Json& l : loads)
      reloaded = reloaded || std::abs(l["rt"].get<double>() - close["rt"].get<double>() - 0.5) < 0.02;
    EXPECT_TRUE(reloaded) << "after the close at frame " << close["frame"];
  }
}

// The foot of the screen holds one banner: while the collapsible banner is up, the overlay's cycle
// marks the facade's banner as showing without putting it under the collapsible one, and the banner
// comes up on the frame the collapsible one is taken down.
TEST_F(ScenarioTest, TheFacadesBannerWaitsWhileTheCollapsibleBannerHoldsTheFootOfTheScreen) {
  Outcome r = Sim("ads_one_banner.json");
  ExpectNoFaults(r);
  const std::vector<Json> loaded =
      Where(r, "ad", {{"network", "admanager"}, {"format", "collapsible_banner"}, {"event", "loaded"}});
  const std::vector<Json> destroyed =
      Where(r, "ad", {{"network", "admanager"}, {"format", "collapsible_banner"}, {"event", "destroy"}});
  ASSERT_EQ(loaded.size(), 1u);
  ASSERT_EQ(destroyed.size(), 1u);
  const int up = loaded[0]["frame"], down = destroyed[0]["frame"];
  int asked_meanwhile = 0;
  for (const Json& line : r.OfType("log"))
    if (line["text"] == "Show Banner" && line["frame"].get<int>() > up && line["frame"].get<int>() < down)
      ++asked_meanwhile;
  EXPECT_GT(asked_meanwhile, 0) << "the overlay's cycle asked for the banner while the collapsible one was up";
  std::vector<int> shown;
  for (const Json& s : Where(r, "ad", {{"network", "mediation"}, {"format", "banner"}, {"event", "show"}}))
    shown.push_back(s["frame"]);
  for (int frame : shown)
    EXPECT_FALSE(frame > up && frame < down) << "a banner under the collapsible one at frame " << frame;
  EXPECT_NE(std::find(shown.begin(), shown.end(), down), shown.end()) << "the banner comes back when the foot is free";
}

TEST_F(ScenarioTest, TheCollapsibleBannerBacksOffItsFailuresAndStopsRetryingWhileTheExpandedOneIsCapped) {
  Outcome r = Sim("ads_collapsible.json");
  ExpectNoFaults(r);
  const Json banner = {{"network", "admanager"}, {"format", "collapsible_banner"}};
  auto of = [&](const char* event) {
    Json match = banner;
    match["event"] = event;
    return Where(r, "ad", match);
  };
  const std::vector<Json> loads = of("load"), fails = of("failed"), loaded = of("loaded");
  ASSERT_EQ(loads.size(), 5u);
  ASSERT_EQ(fails.size(), 4u);
  EXPECT_EQ(loads[0]["frame"], 1) << "the stage's first show starts the banner";
  for (const Json& l : loads) EXPECT_EQ(l["collapsible"], true);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(loads[i + 1]["rt"].get<double>() - fails[i]["rt"].get<double>(), 2 << i, 0.02) << "retry " << i + 1;
  // Loaded: the mediation banner makes room, and the impression is reported at 1,500 micros.
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_FALSE(
      Where(r, "ad", {{"network", "mediation"}, {"format", "banner"}, {"event", "hide"}, {"frame", loaded[0]["frame"]}})
          .empty());
  const std::vector<Json> revenue = Where(r, "analytics", {{"kind", "ad_revenue"}, {"mediation_network", "admanager"}});
  ASSERT_EQ(revenue.size(), 1u);
  EXPECT_EQ(revenue[0]["revenue"], 0.0015);
  EXPECT_EQ(revenue[0]["params"]["value"], "0.0015");
  // Expanded by the player, then a failed load: the retry finds the capping gate closed, takes the
  // view down and schedules nothing more.
  ASSERT_EQ(of("expand").size(), 1u);
  const std::vector<Json> destroyed = of("destroy");
  ASSERT_FALSE(destroyed.empty());
  EXPECT_NEAR(destroyed.back()["rt"].get<double>() - fails[3]["rt"].get<double>(), 2, 0.02);
  EXPECT_LT(loads.back()["frame"].get<int>(), fails[3]["frame"].get<int>()) << "no load after the last failure";
}

// A player's three minutes with the shipped settings (networks that fill most requests, take their
// time and refresh their banners): the app-open advertisement closed, a theme, back home and another
// theme. The stage's first show starts the collapsible banner, once; every banner view on screen
// refreshes on its period and each refresh is an impression paid and reported.
TEST_F(ScenarioTest, ADefaultSessionStartsTheCollapsibleBannerOnceAndEveryBannerPaysPerRefresh) {
  Outcome r = SimFromStart("ads_session.json");
  ExpectNoFaults(r);
  EXPECT_GE(r.lines.back()["t"].get<double>(), 180 - 1e-6);
  const std::vector<Json> stage = Where(r, "view", {{"name", "ScreenInGame"}, {"showing", true}});
  ASSERT_EQ(stage.size(), 2u);
  const std::vector<Json> started = Where(r, "log", {{"text", "Loading banner ad."}});
  ASSERT_EQ(started.size(), 1u) << "the second show loads nothing more";
  EXPECT_EQ(started[0]["frame"], stage[0]["frame"]);
  auto count = [&](const char* network, const char* format, const char* event, const Json& more = Json::object()) {
    Json match = {{"network", network}, {"format", format}, {"event", event}};
    match.update(more);
    return Where(r, "ad", match).size();
  };
  // Each format's paid events are its impressions, and each reaches the game's revenue report.
  struct Banner {
    const char* network;
    const char* format;
    const char* reported;  // ad_format of the report
    size_t at_least;       // paid events in three minutes
  };
  // The collapsible banner holds the foot of the screen all along: the facade's banner waits.
  for (const Banner& b : {Banner{"mediation", "banner", "BANNER", 0}, Banner{"mediation", "mrec", "MREC", 2},
                          Banner{"admanager", "collapsible_banner", "BANNER", 2}}) {
    SCOPED_TRACE(b.format);
    EXPECT_GE(count(b.network, b.format, "paid"), b.at_least);
    EXPECT_EQ(count(b.network, b.format, "paid"), count(b.network, b.format, "impression"));
    if (b.at_least) EXPECT_GE(count(b.network, b.format, "load", {{"reason", "refresh"}}), 1u);
    size_t reported = 0;
    for (const Json& a : Where(r, "analytics", {{"kind", "ad_revenue"}, {"mediation_network", b.network}}))
      reported += a["params"]["ad_format"] == b.reported &&
                  (std::string(b.format) != "collapsible_banner" || a["params"]["ad_source"] == "House Ads");
    if (std::string(b.network) == "mediation") EXPECT_EQ(reported, count(b.network, b.format, "paid"));
    else EXPECT_EQ(reported, count(b.network, b.format, "paid"));
  }
}

TEST_F(ScenarioTest, ANativeSlotRetriesAfterFourThenEightSecondsAndFillsOnceAnAdvertisementComes) {
  Outcome r = Sim("ads_native.json");
  ExpectNoFaults(r);
  const std::vector<Json> loads = Where(r, "ad", {{"format", "native"}, {"event", "load"}});
  const std::vector<Json> fails = Where(r, "ad", {{"format", "native"}, {"event", "failed"}});
  ASSERT_EQ(loads.size(), 3u);
  ASSERT_EQ(fails.size(), 2u);
  EXPECT_NEAR(loads[1]["t"].get<double>() - fails[0]["t"].get<double>(), 4, 0.02);
  EXPECT_NEAR(loads[2]["t"].get<double>() - fails[1]["t"].get<double>(), 8, 0.02);
  for (const Json& l : loads) EXPECT_EQ(l["thread"], "main") << "requests go through the dispatcher";
  const std::string slot = "Canvas/Screen/ScreenInGame/_goNative/NativeAdsLoadOnce";
  EXPECT_EQ(NodeIn(r, "waiting", slot + "/load")["active"], true);
  EXPECT_EQ(NodeIn(r, "waiting", slot + "/ItemNativeAds")["active"], false);
  EXPECT_EQ(NodeIn(r, "filled", slot + "/load")["active"], false);
  EXPECT_EQ(NodeIn(r, "filled", slot + "/ItemNativeAds")["active"], true);
}

TEST_F(ScenarioTest, TheOverlayRestartsOnEveryShowStopsWhileAPopupIsOpenAndComesBackWhenItCloses) {
  Outcome r = Sim("ads_overlay_calls.json");
  ExpectNoFaults(r);
  const std::string view = "Canvas/AlwaysOnTop/_mrecView";
  // The second show at 3 s keeps the overlay up until 8 s.
  EXPECT_EQ(NodeIn(r, "restarted", view)["active"], true);
  EXPECT_EQ(NodeIn(r, "banner", view)["active"], false);
  const std::vector<Json> banner = Where(r, "ad", {{"network", "mediation"}, {"format", "banner"}, {"event", "show"}});
  ASSERT_EQ(banner.size(), 1u);
  EXPECT_EQ(banner[0]["frame"], 8 * 60);
  // The popup takes the banner down and no task brings the overlay back while it is open.
  EXPECT_EQ(NodeIn(r, "popup open", view)["active"], false);
  EXPECT_EQ(NodeIn(r, "still open", view)["active"], false);
  EXPECT_FALSE(
      Where(r, "ad", {{"network", "mediation"}, {"format", "banner"}, {"event", "hide"}, {"frame", CallFrame(r, 2)}})
          .empty());
  for (const Json& e : Where(r, "ad", {{"network", "mediation"}, {"format", "mrec"}, {"event", "show"}}))
    EXPECT_FALSE(e["frame"] > CallFrame(r, 2) && e["frame"] < CallFrame(r, 3)) << e.dump();
  EXPECT_EQ(NodeIn(r, "popup closed", view)["active"], true);
}

// What the remote switches do to the overlay's second cycle (30 s in; the first one started before
// the remote values came).
struct OverlayRemoteCase {
  const char* body;
  bool overlay_up;
};

class OverlayRemoteTest : public ScenarioTest, public ::testing::WithParamInterface<OverlayRemoteCase> {};

TEST_P(OverlayRemoteTest, TheSecondCycleFollowsTheRemoteSwitches) {
  RemoteConfigServer remote(GetParam().body);
  Outcome r = Sim("ads_overlay_remote.json", remote.Flag());
  ExpectNoFaults(r);
  ASSERT_TRUE(HasLog(r, "Remote data loaded and ready (last fetch time 2026-01-01 00:00:00 UTC)."));
  const int second = 30 * 60;
  EXPECT_EQ(NodeIn(r, "second overlay", "Canvas/AlwaysOnTop/_mrecView")["active"], GetParam().overlay_up);
  // Neither switch lets the MREC show; only the overlay hides the banner for its frame.
  EXPECT_TRUE(
      Where(r, "ad", {{"network", "mediation"}, {"format", "mrec"}, {"event", "show"}, {"frame", second}}).empty());
  EXPECT_EQ(
      Where(r, "ad", {{"network", "mediation"}, {"format", "banner"}, {"event", "hide"}, {"frame", second}}).empty(),
      !GetParam().overlay_up);
}

INSTANTIATE_TEST_SUITE_P(Switches, OverlayRemoteTest,
                         ::testing::Values(OverlayRemoteCase{"{\"mrec_collap_on_off\": false}", false},
                                           OverlayRemoteCase{"{\"show_mrec\": false}", true}));

// A locked sound: its lock brings the rewarded advertisement, the reward unlocks it for good.
TEST_F(ScenarioTest, ALockedSoundUnlockedByARewardedAdStaysUnlockedAfterARestart) {
  const std::string lock = "Canvas/Screen/ScreenInGame/_soundUIItemList/1/_btnUnlock";
  Outcome r = Sim("ads_unlock.json");
  ExpectNoFaults(r);
  EXPECT_EQ(NodeIn(r, "locked", lock)["active"], true);
  EXPECT_EQ(NodeIn(r, "unlocked", lock)["active"], false);
  const std::vector<Json> rewards = Where(r, "ad", {{"format", "rewarded"}, {"event", "reward"}});
  ASSERT_EQ(rewards.size(), 1u);
  bool saved = false;
  for (const Json& p : Where(r, "pref", {{"key", "UserData"}}))
    saved = saved || p["frame"] == rewards[0]["frame"].get<int>() + 12;
  EXPECT_TRUE(saved) << "the user record is saved when the reward's callback runs";
  EXPECT_EQ(r.OfType("haptic").size(), 1u) << "the unlocked sound is dragged onto a slot";
  Outcome again = Sim("ads_unlock_again.json", "", /*fresh_data=*/false);
  ExpectNoFaults(again);
  EXPECT_EQ(NodeIn(again, "restarted", lock)["active"], false);
  EXPECT_EQ(NodeIn(again, "restarted", "Canvas/Screen/ScreenInGame/_soundUIItemList/6/_btnUnlock")["active"], true)
      << "the other locked sounds stay locked";
}

}  // namespace
