// The remote-configuration start-up of the game against a real local server: services that never
// become usable, a first and a later start, the conversion of remote numbers, repeated readiness.
#include "game/ads/RemoteConfigControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/TempDir.h"
#include "game/ads/ServicesBootstrap.h"
#include "services/ServiceHub.h"
#include "support/LocalHttpServer.h"
#include "support/ServicesSettingsFile.h"

namespace {

using services::DependencyStatus;
using Clock = std::chrono::steady_clock;

// Each test gets fresh folders and its own server. The data folder belongs to the fixture rather
// than to a Run, so a second Run within one test finds the preferences the first one saved.
class RemoteConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The answer is built on a server thread, so `body` is read under the mutex; a test that
    // changes `body` after the start must hold the same lock. The route is registered before the
    // server starts.
    server.server().Get("/config", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex);
      res.set_content(body, "application/json");
    });
    server.Start();
  }

  // One start of the game: an engine on the shared data folder, the hub configured with `address`,
  // and the two components, as the home scene holds them.
  struct Run {
    // The engine is declared first because the constructor body needs it for everything else. The
    // three raw pointers refer to objects in its scenes, so they are valid only while this Run
    // lives.
    engine::Engine engine;
    engine::Scene* scene;
    RemoteConfigControl* control;
    ServicesBootstrap* bootstrap;
    // The hub gets its settings and any forced status before the components exist, so the first
    // dependency check already sees them. With nullopt nothing is forced and the hub answers from
    // its settings.
    Run(const std::filesystem::path& data, const std::filesystem::path& settings, std::optional<DependencyStatus> forced)
        : engine({data.string(), "test-device"}) {
      services::ServiceHub& hub = services::ServiceHub::Of(engine);
      // A fixed clock makes the logged fetch time predictable: 1767225600 is 2026-01-01 00:00:00
      // UTC, the text a later test expects.
      hub.wall_clock = [] { return 1767225600.0; };
      hub.Configure(settings);
      if (forced) hub.remote_config().ForceDependencyStatus(forced);
      scene = engine.scenes().CreateScene("Home");
      control = scene->CreateRoot("RemoteConfigControl")->AddComponent<RemoteConfigControl>();
      auto* node = scene->CreateRoot("ServicesBootstrap");
      bootstrap = node->AddComponent<ServicesBootstrap>();
      // Five checks a tenth of a second apart are over in well under a second of game time, which
      // keeps the 120-frame run of the unusable case long enough.
      bootstrap->callRate = 0.1f;
      bootstrap->maxTime = 5;
    }
    // Steps frames (real time passing too, for the server's answers) until `done` or a limit.
    template <class Done>
    bool StepUntil(Done done, int max_frames = 2000) {
      // The condition is tested before each frame, so one that already holds steps nothing, and
      // once more after the last. The default limit sleeps for at least one real second in total
      // (2000 times 0.5 ms). A condition that is always false simply runs max_frames frames.
      for (int i = 0; i < max_frames; ++i) {
        if (done()) return true;
        engine.StepSimFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
      return done();
    }
  };

  std::filesystem::path Settings(const std::string& address) {
    return testing_support::WriteServicesSettings(settings_dir.path(), testing_support::ValidServicesSettings(address));
  }

  testutil::TempDir data, settings_dir;
  testing_support::LocalHttpServer server;
  std::mutex mutex;
  // The values mix types on purpose: fractions of both signs, a real boolean, and a boolean and a
  // number written as strings. `appOpenAds` is left out so that a test can see what an unserved
  // key keeps.
  std::string body = "{\"ads_interval_android\": 12.9, \"collap_capping\": -3.5, \"show_mrec\": false, "
                     "\"localization\": \"true\", \"time_show_collap\": \"7\"}";
};

TEST_F(RemoteConfigTest, ServicesNeverUsableKeepTheCreationValuesAndNameTheStatus) {
  engine::LogCapture log;
  Run run(data.path(), Settings(server.Url("/config")), DependencyStatus::UpdateRequired);
  run.StepUntil([&] { return false; }, 120);  // 2 s: every one of the five checks has answered
  EXPECT_FALSE(run.bootstrap->isInitialized);
  EXPECT_EQ(run.bootstrap->time, 5);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 5);
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "Could not resolve all remote services dependencies: UpdateRequired"));
  // False is the creation value here, while reading an empty cache would give true, so these two
  // checks show that initialisation never got as far as the cache.
  EXPECT_FALSE(run.control->show_mrec);
  EXPECT_FALSE(run.control->localization);
  EXPECT_FALSE(run.engine.prefs().HasKey("show_mrec"));  // the cache is not even read
}

TEST_F(RemoteConfigTest, AFirstUsableRunReadsTheCacheDefaultsThenTheServer) {
  engine::LogCapture log;
  Run run(data.path(), Settings(""), std::nullopt);  // no server: the fetch fails
  // An empty address makes the fetch fail without a server. This message is the one waited for,
  // and the other log lines checked below must be there by then.
  ASSERT_TRUE(run.StepUntil([&] { return log.Has(engine::LogLevel::Info, "Fetch failed for unknown reason"); }));
  EXPECT_TRUE(run.bootstrap->isInitialized);
  // The empty cache gives its defaults, which differ from the creation values for these two.
  EXPECT_TRUE(run.control->show_mrec);
  EXPECT_TRUE(run.control->localization);
  EXPECT_FALSE(run.control->isDataFetched);
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "RemoteConfig configured and ready!"));
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Fetching data..."));
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Fetch encountered an error."));
}

TEST_F(RemoteConfigTest, RemoteValuesAreConvertedCachedAndUsedByALaterStartWithoutServer) {
  {
    // The inner scope destroys the first engine and its log capture before the second start, so
    // the messages checked after it can come only from the later run.
    engine::LogCapture log;
    Run run(data.path(), Settings(server.Url("/config")), std::nullopt);
    int done = 0;
    // The callback is set before the first frame is stepped, so the completion cannot be missed.
    run.control->OnFetchDone = [&] { ++done; };
    ASSERT_TRUE(run.StepUntil([&] { return done > 0; }));
    EXPECT_TRUE(run.control->isDataFetched);
    EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Fetch completed successfully!"));
    EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Remote data loaded and ready (last fetch time 2026-01-01 00:00:00 UTC)."));
    // Fractions are cut towards zero, not rounded down: 12.9 becomes 12 and -3.5 becomes -3. The
    // string "7" is read as the number 7.
    EXPECT_EQ(run.control->ads_interval_android, 12);
    EXPECT_EQ(run.control->collap_capping, -3);
    EXPECT_EQ(run.control->time_show_collap, 7);
    EXPECT_FALSE(run.control->show_mrec);
    EXPECT_TRUE(run.control->localization);
    EXPECT_EQ(run.control->appOpenAds, 1);  // not served: the default pushed from the cache
    EXPECT_EQ(run.engine.prefs().GetInt("ads_interval_android"), 12);
    // The fallback of 7 tells a stored false (0) from a missing key, which would give 7.
    EXPECT_EQ(run.engine.prefs().GetInt("show_mrec", 7), 0);
  }
  // With the server stopped the same address no longer answers, so the values below can come only
  // from what the first run saved in the shared data folder.
  server.Stop();
  engine::LogCapture log;
  Run later(data.path(), Settings(server.Url("/config")), std::nullopt);
  int done = 0;
  later.control->OnFetchDone = [&] { ++done; };
  // `OnFetchDone` is raised for a failed fetch too, so waiting on it does not mean that new data
  // arrived.
  ASSERT_TRUE(later.StepUntil([&] { return done > 0; }));
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Fetch failed for unknown reason"));
  EXPECT_EQ(later.control->ads_interval_android, 12);
  EXPECT_EQ(later.control->collap_capping, -3);
  EXPECT_FALSE(later.control->show_mrec);
}

TEST_F(RemoteConfigTest, EveryAvailableAnswerInitialisesAgain) {
  engine::LogCapture log;
  // The forced status keeps the bootstrap's own checks from initialising anything, so the two
  // answers handed in below are the only usable ones.
  Run run(data.path(), Settings(""), DependencyStatus::ServiceDisabled);
  run.engine.StepSimFrame();
  run.bootstrap->OnDependencyChecked(DependencyStatus::Available);
  run.bootstrap->OnDependencyChecked(DependencyStatus::Available);
  // Counts lines whose text matches exactly, since the test must tell two initialisations from
  // one.
  auto lines = [&](const std::string& text) {
    int n = 0;
    for (const engine::LogLine& l : log.lines()) n += l.text == text;
    return n;
  };
  // No frame is stepped between the calls and this check, so each answer must start its fetch at
  // once; the failures are given three frames to arrive.
  EXPECT_EQ(lines("Fetching data..."), 2);
  run.StepUntil([&] { return false; }, 3);
  EXPECT_EQ(lines("Fetch encountered an error."), 2);
}

TEST_F(RemoteConfigTest, ALaterBootstrapDestroysItsOwnNode) {
  Run run(data.path(), Settings(""), DependencyStatus::ServiceDisabled);
  run.engine.StepSimFrame();
  // A handle turns false once its node is destroyed, whereas a raw pointer would dangle after the
  // next frame. The first bootstrap has already had a frame, so it is the one that holds
  // `instance`.
  engine::Handle<engine::Node> second(run.scene->CreateRoot("Second"));
  second->AddComponent<ServicesBootstrap>();
  run.engine.StepSimFrame();
  EXPECT_FALSE(second);  // gone at the end of its first frame
  EXPECT_EQ(ServicesBootstrap::instance.get(), run.bootstrap);
}

TEST(RemoteNumberToIntTest, TruncatesClampsAndKeepsTheOddCases) {
  struct Case {
    double value;
    int32_t expected;
  };
  // 2147483647.9 fits once its fraction is cut, while 1e12 has to be clamped. Infinity does not
  // follow the clamping: both signs give INT32_MIN, and NaN gives 0.
  for (const Case& c : {Case{12.9, 12}, Case{-3.5, -3}, Case{0.99, 0}, Case{-0.99, 0}, Case{2147483647.9, INT32_MAX},
                        Case{1e12, INT32_MAX}, Case{-1e12, INT32_MIN}, Case{NAN, 0}, Case{INFINITY, INT32_MIN},
                        Case{-INFINITY, INT32_MIN}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RemoteNumberToInt(c.value), c.expected);
  }
}

}  // namespace
