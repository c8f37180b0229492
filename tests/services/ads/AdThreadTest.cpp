// The networks' threads run beside the frame loop: a handler on one may wait for the frame loop,
// what reaches the frame loop does not depend on how fast the thread is, and the order in which the
// game hears of things follows the seed (the close of an advertisement and the return to the game
// come either way round).
#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "services/ads/AdFixture.h"

namespace {

using nlohmann::json;
using services::AdError;

const std::string kKey = std::string(80, 'k') + "abc-_9";
const std::string kInter = "0123456789abcdef";

// One engine with its services, the networks behaving as `ads` says, drawing from `seed`; every
// record and every pause notification is kept with its frame.
class World {
 public:
  World(const json& ads, uint32_t seed) {
    engine.device().set_screen_size(540, 960);
    hub().wall_clock = [] { return 1767225600.0; };
    hub().run_seed = seed;
    hub().on_record.Subscribe(this, [this](std::string_view type, const json& f) { Keep(std::string(type), f); });
    engine.app().on_pause.Subscribe(this, [this](bool paused) { Keep("pause", {{"paused", paused}}); });
    json doc = testing_support::ValidServicesSettings();
    doc["ads"] = ads;
    hub().Configure(testing_support::WriteServicesSettings(dir.path(), doc));
  }
  ~World() {
    hub().on_record.Unsubscribe(this);
    engine.app().on_pause.Unsubscribe(this);
  }

  services::ServiceHub& hub() { return services::ServiceHub::Of(engine); }
  void Frames(int n = 1) { engine.StepSimFrames(n); }
  template <class Done>
  bool Until(Done done, double seconds = 20) {
    for (int i = 0; i < int(seconds * 60) && !done(); ++i) Frames();
    return done();
  }
  void Tap(const std::string& target) {
    std::string why;
    std::optional<engine::Vec2> at = services::StandInServices::Of(hub()).overlay().TargetPoint(target, why);
    ASSERT_TRUE(at) << why;
    engine.input().Push({engine::PointerAction::Down, *at});
    Frames();
    engine.input().Push({engine::PointerAction::Up, *at});
    Frames();
  }
  // The position of the first kept line that contains `text`; npos when none does.
  size_t Find(const std::string& text) const {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return i;
    return std::string::npos;
  }

  testutil::TempDir dir;
  engine::Engine engine{{(dir.path() / "data").string(), "thread-test"}};
  std::vector<std::string> lines;

 private:
  void Keep(const std::string& type, const json& f) {
    lines.push_back(std::to_string(engine.time().frame_count) + " " + type + " " + f.dump());
  }
};

// A handler on the network's own thread that waits for the frame loop does not hold the frame loop:
// the thread runs its epoch while the frame loop is between frames.
TEST(AdThreadTest, AHandlerOnTheNetworksThreadMayWaitForTheFrameLoop) {
  World w(json::object(), 1);
  std::promise<void> go;
  std::shared_future<void> signal = go.get_future().share();
  std::atomic<bool> waiting{false}, answered{false}, waited_out{false};
  w.hub().admanager().LoadAppOpen("test/app_open", services::AdRequest{}, [&](auto, std::optional<AdError>) {
    waiting = true;
    waited_out = signal.wait_for(std::chrono::seconds(5)) == std::future_status::timeout;
    answered = true;
  });
  // Frame by frame, and between two frames a look (of at most a fifth of a second) for the handler:
  // the thread runs the answer (at 0.3 s) after the frame that let it run, while the frame loop is
  // out of the frame.
  w.Frames(15);
  for (int frame = 15; frame < 60 && !waiting; ++frame) {
    w.Frames();
    for (int i = 0; i < 200 && !waiting; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(waiting) << "the answer never came";
  go.set_value();
  ASSERT_TRUE(w.Until([&] { return answered.load(); }, 1));
  EXPECT_FALSE(waited_out) << "the handler waited for a frame loop that waited for it";
}

// The answers of a chain of loads, each asked for from the previous answer's handler on the
// network's thread: the same seed gives the same records at the same frames however slow the thread
// is, and another seed other ones.
TEST(AdThreadTest, WhatReachesTheFrameLoopFollowsTheSeedNotTheWallClock) {
  const json ads = {
      {"admanager", {{"app_open", {{"fill", 0.5}, {"load_seconds", 0.1}, {"load_jitter_seconds", 0.4}}}}}};
  auto run = [&](uint32_t seed, bool slow) {
    World w(ads, seed);
    services::AdManagerNetwork& network = services::StandInServices::Of(w.hub()).simulated_admanager();
    std::atomic<int> left{30};
    std::function<void()> next = [&] {
      network.LoadAppOpen("test/app_open", services::AdRequest{}, [&](auto, std::optional<AdError>) {
        if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(3));
        if (--left > 0) next();
      });
    };
    next();
    EXPECT_TRUE(w.Until([&] { return left.load() <= 0; }, 60));
    w.Frames(3);
    w.hub().Shutdown();  // the thread is done before the chain's state goes
    return w.lines;
  };
  const std::vector<std::string> fast = run(5, false), slow = run(5, true), other = run(6, false);
  EXPECT_EQ(fast, slow);
  EXPECT_NE(fast, other);
  auto count = [](const std::vector<std::string>& lines, const std::string& event) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(event) != std::string::npos; });
  };
  EXPECT_GT(count(fast, "\"event\":\"failed\""), 0);
  EXPECT_GT(count(fast, "\"event\":\"loaded\""), 0);
  for (const std::string& line : fast)
    if (line.find("\"event\":\"loaded\"") != std::string::npos ||
        line.find("\"event\":\"failed\"") != std::string::npos)
      EXPECT_NE(line.find("\"thread\":\"sdk\""), std::string::npos) << "told on the network's thread: " << line;
}

// The device tells of the return to the game a drawn moment after the advertisement went, the network
// of its close a drawn moment after the tap: over seeds both orders come, and each seed repeats.
TEST(AdThreadTest, TheCloseAndTheReturnToTheGameComeInEitherOrderByTheSeed) {
  const json ads = {{"resume_seconds", 0.12}, {"mediation", {{"event_seconds", 0.12}}}};
  auto run = [&](uint32_t seed) {
    World w(ads, seed);
    services::MediationNetwork& m = services::StandInServices::Of(w.hub()).simulated_mediation();
    m.Initialize(kKey);
    EXPECT_TRUE(w.Until([&] { return m.IsInitialized(); }));
    m.LoadInterstitial(kInter);
    EXPECT_TRUE(w.Until([&] { return m.IsInterstitialReady(kInter); }));
    m.ShowInterstitial(kInter, "break_ads");
    EXPECT_TRUE(w.Until([&] {
      return services::StandInServices::Of(w.hub()).overlay().full_screen() &&
             services::StandInServices::Of(w.hub()).overlay().full_screen()->closable;
    }));
    w.Tap("close");
    w.Until([&] { return false; }, 0.5);
    const size_t back = w.Find("pause {\"paused\":false}"), closed = w.Find("\"event\":\"close\"");
    EXPECT_NE(back, std::string::npos);
    EXPECT_NE(closed, std::string::npos);
    return std::pair{closed < back, w.lines};
  };
  std::set<bool> orders;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    auto [close_first, lines] = run(seed);
    orders.insert(close_first);
    if (seed <= 2) EXPECT_EQ(run(seed).second, lines) << "seed " << seed << " repeats";
  }
  EXPECT_EQ(orders, (std::set<bool>{false, true}));
}

}  // namespace
