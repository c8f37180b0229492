// Whatever the networks and the player do, every ShowAdUnit and ShowAdIfAvailable callback runs
// exactly once and every ShowRewardVideo callback at most once, on the frame loop. A seeded random
// driver mixes requests, network behaviour (no fill, slow loads, failed displays, every answer twice),
// closes, clicks, pauses, a frozen game clock and events the networks raise out of turn; at the end
// every advertisement still up is closed. The networks are the shipped ones (drawn fills and times,
// expiry, refresh, failed shows, late events, their threads beside the frame loop), drawing from the
// case's seed, both as in the window and as on a device, where a full-screen advertisement suspends
// the game (no callback may run then, and the game asks for nothing).
//
// Under the thread sanitizer the same world with one handler that touches the controller's state on
// the network's own thread is reported as a race: the networks' threads do overlap the frame loop.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "AdsFixture.h"

extern char** environ;

namespace ads_testing {
namespace {

// The shipped networks, as content/services.json describes them.
Json ShippedAds() {
  std::ifstream in(MIXSTAGE_SOURCE_CONTENT "/services.json");
  return Json::parse(in)["ads"];
}

class ExactlyOnce : public AdsTest, public ::testing::WithParamInterface<std::tuple<uint32_t, bool>> {
 public:
  enum class Kind { Unit, Rewarded, AppOpen };
  struct Request {
    Kind kind;
    int runs = 0;
    bool off_main = false;
    bool while_suspended = false;
  };

  ExactlyOnce() {
    seed = std::get<0>(GetParam());
    random.seed(seed);
  }

  // The shipped networks with shorter periods, so that a run of a few minutes sees advertisements
  // expire and banners refresh.
  Json ServicesDocument() const override {
    Json doc = testing_support::ValidServicesSettings();
    Json ads = ShippedAds();
    for (const char* f : {"interstitial", "rewarded"}) ads["mediation"][f]["expire_seconds"] = 20;
    for (const char* f : {"interstitial", "app_open"}) ads["admanager"][f]["expire_seconds"] = 25;
    for (const char* f : {"banner", "mrec"}) ads["mediation"][f]["refresh_seconds"] = 8;
    ads["admanager"]["collapsible_banner"]["refresh_seconds"] = 12;
    ads["device_pause"] = device();
    doc["ads"] = ads;
    return doc;
  }
  bool device() const { return std::get<1>(GetParam()); }

  std::function<void()> Track(Kind kind) {
    const int id = int(requests.size());
    requests.push_back({kind});
    return [this, id] {
      Request& r = requests[id];
      ++r.runs;
      if (std::this_thread::get_id() != main) r.off_main = true;
      if (engine.app().suspended()) r.while_suspended = true;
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
  void OutOfTurn(bool game_runs) {
    services::AdInfo info;
    const std::string inter = units().mediation.interstitial_unit, rewarded = units().mediation.rewarded_unit;
    const int which = Roll(4);
    if (which < 3 && !game_runs) return;  // the mediation network's events wait for the game
    switch (which) {
      case 0: mediation().interstitial.hidden.Raise(inter, info); break;
      case 1: mediation().interstitial.display_failed.Raise(inter, services::AdError{-1, "late"}, info); break;
      case 2: mediation().rewarded.reward_received.Raise(rewarded, services::AdReward{}, info); break;
      default:
        if (old_app_open) std::thread([ad = old_app_open] { ad->on_closed.Raise(); }).join();
    }
  }

  int Roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

  std::mt19937 random;
  std::vector<Request> requests;
  std::shared_ptr<services::AppOpenAd> old_app_open;
  const std::thread::id main = std::this_thread::get_id();
};

TEST_P(ExactlyOnce, EveryCallbackRunsAsPromisedOnTheFrameLoop) {
  Build();
  appOpen->isStart = false;
  remote->ads_interval_android = 3;
  static const char* kPlacements[] = {"click_theme", "click_back_home", "click_reset", "break_ads", "60s_not_click"};
  int suspended_steps = 0;
  for (int step = 0; step < 800; ++step) {
    if (appOpen->ad) old_app_open = appOpen->ad;
    // On a device the game's own code does not run under a full-screen advertisement: only the
    // player's hand and the networks act then.
    const bool game_runs = !engine.app().suspended();
    suspended_steps += !game_runs;
    const int action = Roll(15);
    const bool by_the_game = action <= 5 || action == 9 || action == 10 || action == 11;
    if (by_the_game && !game_runs) {
      Frames(1 + Roll(30));
      continue;
    }
    switch (action) {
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
      case 12: OutOfTurn(game_runs); break;
      default: Frames(1 + Roll(120)); break;
    }
  }
  // Everything still up is closed; the networks behave again so nothing new fails to close.
  Behaviour(
      {{"mediation", {{"all", {{"display_fails", false}}}}}, {"admanager", {{"all", {{"display_fails", false}}}}}});
  if (!engine.app().suspended()) {
    engine.time().time_scale = 1;
    engine.app().NotifyPause(false);
  }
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
  ASSERT_FALSE(engine.app().suspended());
  std::map<Kind, int> made;
  for (size_t id = 0; id < requests.size(); ++id) {
    const Request& r = requests[id];
    ++made[r.kind];
    EXPECT_FALSE(r.off_main) << "request " << id;
    EXPECT_FALSE(r.while_suspended) << "request " << id << " completed while the game was suspended";
    if (r.kind == Kind::Rewarded) EXPECT_LE(r.runs, 1) << "rewarded request " << id;
    else EXPECT_EQ(r.runs, 1) << (r.kind == Kind::Unit ? "ShowAdUnit " : "ShowAdIfAvailable ") << id;
  }
  EXPECT_GT(made[Kind::Unit], 0);
  EXPECT_GT(Count("mediation", "interstitial", "show") + Count("admanager", "interstitial", "show"), 0)
      << "some were shown";
  if (device()) EXPECT_GT(suspended_steps, 0) << "the game was suspended under some advertisement";
}

std::vector<uint32_t> Seeds() {
  std::vector<uint32_t> out;
  for (uint32_t s = 1; s <= 24; ++s) out.push_back(s);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ExactlyOnce, ::testing::Combine(::testing::ValuesIn(Seeds()), ::testing::Bool()),
                         [](const auto& info) {
                           return "Seed" + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "OnADevice" : "InAWindow");
                         });

// --- a handler that breaks the threading rules -----------------------------------------------------

constexpr const char* kRacyChild = "MIXSTAGE_RACY_HANDLER_CHILD";

// What the controller's opened handler must not do: set the flag it keeps for the frame loop right on
// the network's thread, instead of handing the event over through MainThreadDispatcher.
[[gnu::noinline]] void RacyOpenedHandler(AppOpenAdManager* controller) { controller->isShowingAd = true; }

class RacyHandlerChild : public AdsTest {};

// The child: an app-open advertisement shown with an extra opened handler, racy or handed over as the
// rules say. Between two frames the frame loop looks at the controller once the handler has run on
// the network's thread (told by a relaxed flag, which orders nothing for the sanitizer: the look and
// the handler overlap as they may on a device).
TEST_F(RacyHandlerChild, ShowsAnAppOpenAdvertisementWithAnExtraOpenedHandler) {
  const char* mode = std::getenv(kRacyChild);
  if (!mode) GTEST_SKIP() << "runs only as the child of the thread sanitizer's test";
  const bool racy = std::string(mode) == "racy";
  Build();
  appOpen->isStart = false;
  ASSERT_TRUE(Until([&] { return appOpen->ad != nullptr; }));
  AppOpenAdManager* controller = appOpen;
  auto ran = std::make_shared<std::atomic<bool>>(false);
  // The network's thread enqueues on the queue the frame loop hands it.
  std::shared_ptr<MainThreadDispatcher::Queue> queue = MainThreadDispatcher::CurrentQueue();
  appOpen->ad->on_opened.Subscribe(this, [controller, racy, ran, queue] {
    if (racy) RacyOpenedHandler(controller);
    else queue->Enqueue(std::function<void()>([controller] { controller->isShowingAd = true; }));
    ran->store(true, std::memory_order_relaxed);
  });
  appOpen->ShowAdIfAvailable([] {});
  bool looked = false;
  for (int i = 0; i < 30 && !looked; ++i) {
    Frames();
    for (int wait = 0; wait < 1000 && !ran->load(std::memory_order_relaxed); ++wait)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (!ran->load(std::memory_order_relaxed)) continue;
    looked = true;
    EXPECT_EQ(appOpen->isShowingAd, racy);
  }
  EXPECT_TRUE(looked) << "the opened handler never ran";
}

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
// Runs the child and returns its exit status and what it wrote to stderr.
std::pair<int, std::string> RunChild(const std::string& mode) {
  char path[] = "/tmp/mixstage-racy-XXXXXX";
  const int out = ::mkstemp(path);
  std::string flag = std::string(kRacyChild) + "=" + mode;
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(flag.data());
  env.push_back(nullptr);
  std::string filter = "--gtest_filter=RacyHandlerChild.*";
  char* argv[] = {const_cast<char*>("test_game"), filter.data(), nullptr};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out, 2);
    ::dup2(::open("/dev/null", O_WRONLY), 1);
    ::execve("/proc/self/exe", argv, env.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(out);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  ::unlink(path);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

TEST(ExactlyOnceUnderTheThreadSanitizer, AHandlerTouchingFrameLoopStateOnTheNetworksThreadIsReported) {
  const auto [racy_status, racy_errors] = RunChild("racy");
  EXPECT_NE(racy_status, 0);
  EXPECT_NE(racy_errors.find("WARNING: ThreadSanitizer: data race"), std::string::npos) << racy_errors;
  EXPECT_NE(racy_errors.find("RacyOpenedHandler"), std::string::npos) << racy_errors;
  // The same handler handing its work to the frame loop, as the rules say, is no race.
  const auto [status, errors] = RunChild("dispatched");
  EXPECT_EQ(status, 0) << errors;
  EXPECT_EQ(errors.find("ThreadSanitizer"), std::string::npos) << errors;
}
#endif
#endif

}  // namespace
}  // namespace ads_testing
