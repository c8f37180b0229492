// The remote-configuration start-up of the game against a real local server: services that never
// become usable, a first and a later start, the conversion of remote numbers, repeated readiness.
#include "game/ads/RemoteConfigControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/platform/TempDir.h"
#include "game/ads/ServicesBootstrap.h"
#include "services/ServiceHub.h"
#include "services/StandInServices.h"
#include "services/remoteconfig/RemoteConfigService.h"
#include "support/LocalHttpServer.h"
#include "support/ServicesSettingsFile.h"

namespace {

using services::DependencyStatus;
using Clock = std::chrono::steady_clock;

// Each test starts the game one or more times through Run, all on the same data folder, so what
// one start caches the next one reads. The local server answers with `body` as it is at the time
// of the request.
class RemoteConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler runs on the server's thread while tests change `body` on theirs, hence the lock.
    server.server().Get("/config", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex);
      res.set_content(body, "application/json");
    });
    server.Start();
  }

  // One start of the game: an engine on the shared data folder, the hub configured with `address`,
  // and the two components, as the home scene holds them.
  struct Run {
    // Declared first and so destroyed last. The three pointers below refer to objects inside it
    // and are valid only as long as this Run.
    engine::Engine engine;
    engine::Scene* scene;
    RemoteConfigControl* control;
    ServicesBootstrap* bootstrap;
    // `overrides`: the run's "--set RemoteConfigControl.<key>=<value>", bound as a scene does.
    Run(const std::filesystem::path& data, const std::filesystem::path& settings,
        std::optional<DependencyStatus> forced, const std::map<std::string, std::string>& overrides = {})
        : engine({data.string(), "test-device"}) {
      services::ServiceHub& hub = services::ServiceHub::Of(engine);
      // A fixed clock makes the fetch time in the log a known text that a test can compare.
      hub.wall_clock = [] { return 1767225600.0; };
      hub.Configure(settings);
      // Forced before the bootstrap exists, so that its very first check already gets this status.
      if (forced) services::StandInServices::Of(hub).remote_config_service().ForceDependencyStatus(forced);
      // Must come before ApplyTo below, which copies the settings into the component.
      for (const auto& [key, value] : overrides) engine.settings().Set("RemoteConfigControl." + key, value);
      scene = engine.scenes().CreateScene("Home");
      // Made apart from the scene so that the overrides are bound before it is attached, and it
      // never starts without them.
      auto made = std::make_unique<RemoteConfigControl>();
      EXPECT_TRUE(engine.settings().ApplyTo(*made).empty());
      control =
          static_cast<RemoteConfigControl*>(scene->CreateRoot("RemoteConfigControl")->AddComponent(std::move(made)));
      auto* node = scene->CreateRoot("ServicesBootstrap");
      bootstrap = node->AddComponent<ServicesBootstrap>();
      // Five checks at 0.1 s apart are over in about half a second of game time, which keeps the
      // failing cases short.
      bootstrap->callRate = 0.1f;
      bootstrap->maxTime = 5;
    }
    // Steps frames (real time passing too, for the server's answers) until `done` or a limit.
    template <class Done>
    bool StepUntil(Done done, int max_frames = 2000) {
      // The condition is tested before each step, so one that already holds costs no frame. The
      // sleep gives the server real time to answer: 2000 frames are at least 1 s. A condition that
      // is always false steps exactly max_frames, which some tests use simply to let time pass.
      for (int i = 0; i < max_frames; ++i) {
        if (done()) return true;
        engine.StepSimFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
      // Asked once more, as the last frame may have brought the result.
      return done();
    }
  };

  // An empty address stands for no server at all. The file lies in a folder of its own, apart from
  // the game's data.
  std::filesystem::path Settings(const std::string& address) {
    return testing_support::WriteServicesSettings(settings_dir.path(), testing_support::ValidServicesSettings(address));
  }

  testutil::TempDir data, settings_dir;
  testing_support::LocalHttpServer server;
  std::mutex mutex;
  // One value for each kind of conversion: a fraction to cut to 12, a negative time to refuse, a
  // plain boolean, and a flag and a number sent as text. Keys left out, such as appOpenAds, have
  // to keep their defaults.
  std::string body =
      "{\"ads_interval_android\": 12.9, \"collap_capping\": -3.5, \"show_mrec\": false, "
      "\"localization\": \"true\", \"time_show_collap\": \"7\"}";
};

TEST_F(RemoteConfigTest, ServicesNeverUsableKeepTheCreationValuesAndNameTheStatus) {
  engine::LogCapture log;
  // The server is up and would answer, so only the forced status keeps its values away.
  Run run(data.path(), Settings(server.Url("/config")), DependencyStatus::UpdateRequired);
  run.StepUntil([&] { return false; }, 120);  // 2 s: every one of the five checks has answered
  EXPECT_FALSE(run.bootstrap->isInitialized);
  // The counter has reached maxTime, and with one error for each check the log holds exactly five.
  EXPECT_EQ(run.bootstrap->time, 5);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 5);
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "Could not resolve all remote services dependencies: UpdateRequired"));
  // False is what the component was created with. An empty cache would have turned both this and
  // localization to true, so these lines show that it was not consulted.
  EXPECT_FALSE(run.control->show_mrec);
  EXPECT_FALSE(run.control->localization);
  EXPECT_FALSE(run.engine.prefs().HasKey("show_mrec"));  // the cache is not even read
}

TEST_F(RemoteConfigTest, AFirstUsableRunReadsTheCacheDefaultsThenTheServer) {
  engine::LogCapture log;
  Run run(data.path(), Settings(""), std::nullopt);  // no server: the fetch fails
  // The failure line marks the end of the attempt, by which time the cache defaults have been
  // applied.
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
    engine::LogCapture log;
    Run run(data.path(), Settings(server.Url("/config")), std::nullopt);
    int done = 0;
    // Set before the first frame, so the callback cannot be missed. It reports the end of a fetch
    // and not its success: the later start below gets it too, after a failed one.
    run.control->OnFetchDone = [&] { ++done; };
    ASSERT_TRUE(run.StepUntil([&] { return done > 0; }));
    EXPECT_TRUE(run.control->isDataFetched);
    EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Fetch completed successfully!"));
    EXPECT_TRUE(
        log.Has(engine::LogLevel::Info, "Remote data loaded and ready (last fetch time 2026-01-01 00:00:00 UTC)."));
    EXPECT_EQ(run.control->ads_interval_android, 12);
    EXPECT_EQ(run.control->collap_capping, 30);  // -3 s can be no capping: the key keeps its value
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning,
                        "RemoteConfig: ignoring the served collap_capping (below 1 s); it stays 30"));
    EXPECT_EQ(run.control->time_show_collap, 7);
    EXPECT_FALSE(run.control->show_mrec);
    EXPECT_TRUE(run.control->localization);
    EXPECT_EQ(run.control->appOpenAds, 1);  // not served: the default pushed from the cache
    EXPECT_EQ(run.engine.prefs().GetInt("ads_interval_android"), 12);
    // The fallback 7 is neither 0 nor 1, so a key that was not written could not pass for a cached
    // false.
    EXPECT_EQ(run.engine.prefs().GetInt("show_mrec", 7), 0);
  }
  server.Stop();
  engine::LogCapture log;
  // The first Run ended with the block above, so this one opens the same data folder alone. With
  // the server stopped, 12 and the false show_mrec can only come from the cache, since the
  // defaults are 25 and true.
  Run later(data.path(), Settings(server.Url("/config")), std::nullopt);
  int done = 0;
  later.control->OnFetchDone = [&] { ++done; };
  ASSERT_TRUE(later.StepUntil([&] { return done > 0; }));
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Fetch failed for unknown reason"));
  EXPECT_EQ(later.control->ads_interval_android, 12);
  EXPECT_EQ(later.control->collap_capping, 30);
  EXPECT_FALSE(later.control->show_mrec);
}

TEST_F(RemoteConfigTest, EveryAvailableAnswerInitialisesAgain) {
  engine::LogCapture log;
  // The bootstrap's own checks then never initialise anything, so the two fetches counted below
  // come from the two direct calls.
  Run run(data.path(), Settings(""), DependencyStatus::ServiceDisabled);
  run.engine.StepSimFrame();
  run.bootstrap->OnDependencyChecked(DependencyStatus::Available);
  run.bootstrap->OnDependencyChecked(DependencyStatus::Available);
  // Counts lines equal to the whole text, where Has would only tell whether there is one.
  auto lines = [&](const std::string& text) {
    int n = 0;
    for (const engine::LogLine& l : log.lines()) n += l.text == text;
    return n;
  };
  EXPECT_EQ(lines("Fetching data..."), 2);
  // The failed fetches report back during later frames, so a few have to pass before their lines
  // are counted.
  run.StepUntil([&] { return false; }, 3);
  EXPECT_EQ(lines("Fetch encountered an error."), 2);
}

TEST_F(RemoteConfigTest, ALaterBootstrapDestroysItsOwnNode) {
  Run run(data.path(), Settings(""), DependencyStatus::ServiceDisabled);
  run.engine.StepSimFrame();
  // A handle turns false when its node is destroyed, which a plain pointer could not show.
  engine::Handle<engine::Node> second(run.scene->CreateRoot("Second"));
  second->AddComponent<ServicesBootstrap>();
  run.engine.StepSimFrame();
  EXPECT_FALSE(second);  // gone at the end of its first frame
  // The duplicate must leave the shared instance pointing at the first bootstrap when it goes.
  EXPECT_EQ(ServicesBootstrap::instance.get(), run.bootstrap);
}

// Warnings of the remote configuration (the services add their own about the test's settings).
int ConfigWarnings(const engine::LogCapture& log) {
  int n = 0;
  // Searching backwards from position 0 can match only at the start, so this tests for the prefix
  // without scanning the rest of the line.
  for (const engine::LogLine& l : log.lines())
    n += l.level == engine::LogLevel::Warning && l.text.rfind("RemoteConfig: ", 0) == 0;
  return n;
}

// The twelve keys with a good served value each (none of them the default) and what it reads as.
struct Served {
  const char* key;
  nlohmann::json value;
  int reads_as;  // booleans 1 / 0
};
// The order matters: results are compared by position with the list that `fields` builds below. As
// no value equals its default, a key that fell back to the default would be noticed.
const Served kGood[] = {
    {"appOpenAds", 0, 0},         {"time_load_startapp", 1, 1},   {"ads_interval_android", 12.9, 12},
    {"collap_on_off", "0", 0},    {"collap_capping", 45, 45},     {"event_on_off", 2, 2},
    {"localization", "false", 0}, {"show_native", false, 0},      {"show_mrec", 0, 0},
    {"time_show_collap", "7", 7}, {"time_reload_collap", 40, 40}, {"mrec_collap_on_off", "off", 0},
};

// A good start fills the cache, then each row of bad values is served to a fresh start that must
// end with the same twelve values and one warning a key. A last start without the server reads
// them from the cache.
TEST_F(RemoteConfigTest, AServedValueNoKeyCanMeanKeepsTheLastGoodOneWithOneWarningAndIsNeverCached) {
  // Builds an answer with all twelve keys, asking `value_for` for each value, so good and bad
  // answers differ in nothing else.
  auto body_of = [](auto value_for) {
    nlohmann::json doc = nlohmann::json::object();
    for (const Served& s : kGood) doc[s.key] = value_for(s);
    return doc.dump();
  };
  // Must list the fields in the order of kGood. Flags become 1 or 0, matching reads_as.
  auto fields = [](const RemoteConfigControl& c) {
    return std::vector<int>{c.appOpenAds,     c.time_load_startapp, c.ads_interval_android, c.collap_on_off,
                            c.collap_capping, c.event_on_off,       c.localization,         c.show_native,
                            c.show_mrec,      c.time_show_collap,   c.time_reload_collap,   c.mrec_collap_on_off};
  };
  std::vector<int> good;
  for (const Served& s : kGood) good.push_back(s.reads_as);
  // One start against the server as it answers now; the fields afterwards.
  auto start = [&](std::optional<std::string> served) {
    if (served) {
      std::lock_guard lock(mutex);
      body = *served;
    }
    Run run(data.path(), Settings(server.Url("/config")), std::nullopt);
    int done = 0;
    run.control->OnFetchDone = [&] { ++done; };
    EXPECT_TRUE(run.StepUntil([&] { return done > 0; }));
    std::vector<int> cached;
    // The fallback -999 equals no value in use, so a key missing from the cache makes the
    // comparison fail.
    for (const Served& s : kGood) cached.push_back(run.engine.prefs().GetInt(s.key, -999));
    EXPECT_EQ(cached, fields(*run.control)) << "the cache holds what is in force";
    return fields(*run.control);
  };
  {
    engine::LogCapture log;
    // Asserted, because the rows below compare against a cache that holds these good values.
    ASSERT_EQ(start(body_of([](const Served& s) { return s.value; })), good);
    EXPECT_EQ(ConfigWarnings(log), 0);
  }
  // What each kind of key is served, per row: wrong kinds, numbers no key can use, out of range.
  struct Bad {
    const char* what;
    nlohmann::json seconds, count, flag;
  };
  using J = nlohmann::json;
  // JSON has no infinity or NaN, so those are served as text. Times must be at least 1 s, which
  // rules out 0.5, and counts at least 0, which rules out -1. The count -2147483649 lies one below
  // the smallest 32-bit integer.
  const Bad rows[] = {
      {"text", "abc", "abc", "abc"},
      {"null", nullptr, nullptr, nullptr},
      {"a list", J::array({5}), J::array({1}), J::array({true})},
      {"an object", J{{"v", 5}}, J{{"v", 1}}, J{{"v", true}}},
      {"the other kind", false, "true", 2},
      {"infinity as text", "Infinity", "1e999", "Infinity"},
      {"minus infinity and nan", "-inf", "nan", "NaN"},
      {"out of range", 0.5, -1, 0.5},
      {"below the range", 0, -2147483649.0, -1},
      {"negative seconds", -3, -0.9e10, ""},
  };
  // Gives 2 for flags, 1 for counts and 0, seconds, for the rest. Names mislead here:
  // collap_on_off is a count and takes 2 or more, while mrec_collap_on_off is a flag. A new key
  // that is not listed is tested as seconds.
  auto kind_of = [](const std::string& key) {
    for (const char* flag : {"localization", "show_native", "show_mrec", "mrec_collap_on_off"})
      if (key == flag) return 2;
    for (const char* count : {"appOpenAds", "collap_on_off", "event_on_off"})
      if (key == count) return 1;
    return 0;
  };
  for (const Bad& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh capture for each row, so warnings of earlier rows are not counted again.
    engine::LogCapture log;
    const std::string served = body_of([&](const Served& s) {
      const int kind = kind_of(s.key);
      return kind == 0 ? row.seconds : kind == 1 ? row.count : row.flag;
    });
    EXPECT_EQ(start(served), good);
    for (const Served& s : kGood) {
      int warnings = 0;
      // The words around the key make the match exact: "served collap_on_off (" is not found in a
      // warning about mrec_collap_on_off, although that name contains the other.
      for (const engine::LogLine& l : log.lines())
        warnings += l.level == engine::LogLevel::Warning &&
                    l.text.find(std::string("served ") + s.key + " (") != std::string::npos;
      EXPECT_EQ(warnings, 1) << s.key;
    }
  }
  // A later start without the server runs on what was cached: the last good values.
  server.Stop();
  engine::LogCapture log;
  // Without a new answer the body is left alone; it still holds the last bad row, but the stopped
  // server can no longer send it.
  EXPECT_EQ(start(std::nullopt), good);
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Fetch failed for unknown reason"));
}

TEST_F(RemoteConfigTest, ARunsOverrideHoldsOverCacheAndServerWhileTheCacheFollowsTheServer) {
  {
    std::lock_guard lock(mutex);
    // Only two keys are served. Both also get an override below with a different value, so it is
    // clear which of the two won.
    body = R"({"mrec_collap_on_off": true, "time_show_collap": 9})";
  }
  {
    engine::LogCapture log;
    // Four situations: two overrides against served values, one for a key the server leaves out,
    // and one of 0 s, which is below the minimum of 1 s.
    Run run(data.path(), Settings(server.Url("/config")), std::nullopt,
            {{"mrec_collap_on_off", "false"},
             {"time_show_collap", "3"},
             {"show_mrec", "false"},
             {"time_reload_collap", "0"}});
    int done = 0;
    run.control->OnFetchDone = [&] { ++done; };
    ASSERT_TRUE(run.StepUntil([&] { return done > 0; }));
    EXPECT_FALSE(run.control->mrec_collap_on_off);
    EXPECT_EQ(run.control->time_show_collap, 3);
    EXPECT_FALSE(run.control->show_mrec);
    // An override no key can mean is not run with.
    EXPECT_EQ(run.control->time_reload_collap, 25);
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning,
                        "RemoteConfig: the designer's time_reload_collap (0) is below 1 s; using 25"));
    // The cache has the server's values, and the defaults for what it did not serve: not the overrides.
    EXPECT_EQ(run.engine.prefs().GetInt("mrec_collap_on_off", -1), 1);
    // The cache keeps the served 9 although this run used 3. Otherwise an override for one run
    // would leak into later ones.
    EXPECT_EQ(run.engine.prefs().GetInt("time_show_collap", -1), 9);
    EXPECT_EQ(run.engine.prefs().GetInt("show_mrec", -1), 1);
  }
  server.Stop();
  // Started without overrides on the same folder, so the values now come from the cache: the
  // served true and 9, and the default true for show_mrec, which the first run had overridden.
  Run later(data.path(), Settings(server.Url("/config")), std::nullopt);
  int done = 0;
  later.control->OnFetchDone = [&] { ++done; };
  ASSERT_TRUE(later.StepUntil([&] { return done > 0; }));
  EXPECT_TRUE(later.control->mrec_collap_on_off);
  EXPECT_EQ(later.control->time_show_collap, 9);
  EXPECT_TRUE(later.control->show_mrec);
}

TEST_F(RemoteConfigTest, ACachedValueNoKeyCanMeanGivesWayToTheKeysDefault) {
  {
    // This engine serves only to write the cache and is gone at the end of the block, before the
    // real start opens the same folder.
    engine::Engine first({data.path().string(), "test-device"});
    // As a build that took any number wrote them.
    first.prefs().SetInt("time_show_collap", 0);
    first.prefs().SetInt("ads_interval_android", -2147483648);
    first.prefs().SetInt("appOpenAds", -1);
    // The limit itself is valid: 1 s is kept, while the 0 above it is replaced by 5.
    first.prefs().SetInt("collap_capping", 1);
  }
  engine::LogCapture log;
  Run run(data.path(), Settings(""), std::nullopt);
  ASSERT_TRUE(run.StepUntil([&] { return log.Has(engine::LogLevel::Info, "Fetch failed for unknown reason"); }));
  EXPECT_EQ(run.control->time_show_collap, 5);
  EXPECT_EQ(run.control->ads_interval_android, 25);
  EXPECT_EQ(run.control->appOpenAds, 1);
  EXPECT_EQ(run.control->collap_capping, 1);  // the shortest capping there is
  EXPECT_TRUE(
      log.Has(engine::LogLevel::Warning, "RemoteConfig: the cached time_show_collap (0) is below 1 s; using 5"));
  // One for each of the three refused values. Neither the accepted 1 nor the keys absent from the
  // cache may add a warning.
  EXPECT_EQ(ConfigWarnings(log), 3);
}

TEST(RemoteNumberToIntTest, TruncatesClampsAndRefusesWhatIsNoNumber) {
  struct Case {
    double value;
    std::optional<int32_t> expected;
  };
  // Fractions are cut towards zero, so -3.5 gives -3 and not -4. Finite numbers beyond the range
  // stop at its ends, and this has to be settled before any cast, since converting 1e12 directly
  // to a 32-bit integer is undefined in C++. Infinities are refused and not clamped, like NaN.
  for (const Case& c : {Case{12.9, 12}, Case{-3.5, -3}, Case{0.99, 0}, Case{-0.99, 0}, Case{2147483647.9, INT32_MAX},
                        Case{1e12, INT32_MAX}, Case{-1e12, INT32_MIN}, Case{NAN, std::nullopt},
                        Case{INFINITY, std::nullopt}, Case{-INFINITY, std::nullopt}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RemoteNumberToInt(c.value), c.expected);
  }
}

}  // namespace
