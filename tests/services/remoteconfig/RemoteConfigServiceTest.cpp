// The remote-configuration service against a real local server: every way a fetch can end, the
// throttle, pending fetches, activation, and the values kept between runs.
#include "services/remoteconfig/RemoteConfigService.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/TempDir.h"
#include "support/FullDisk.h"
#include "support/LocalHttpServer.h"

namespace {

using services::DependencyStatus;
using services::FetchFailureReason;
using services::FetchOutcome;
using services::LastFetchStatus;
using services::RemoteConfigService;
using services::RemoteConfigSettings;
using Clock = std::chrono::steady_clock;

// Each test gets its own local server, data folder and clock. The routes read the fields below
// when a request arrives, so a test sets status, body or retry_after before it fetches. Services
// made in one test share a store file, so a second Make stands for a later start. Time is the
// field now, which moves just when a test moves it.
class RemoteConfigServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server.server();
    s.Get("/config", [this](const httplib::Request&, httplib::Response& res) {
      // Counted before the reply is chosen, so refusals such as a 429 count too; a test tells from
      // this whether the server was asked at all.
      ++hits;
      res.status = status;
      if (!retry_after.empty()) res.set_header("Retry-After", retry_after);
      res.set_content(body, "application/json");
    });
    // This reply is held back: the slow-server case runs into its timeout here, and the pending
    // test gets fetches that stay under way until they are cancelled.
    s.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
      server.Hold();
      res.set_content("{}", "application/json");
    });
    server.Start();
  }

  // An empty path gives a service with no address, one that starts with http is used as it stands
  // (the refused port), and the rest become addresses on the local server.
  std::unique_ptr<RemoteConfigService> Make(const std::string& path, double timeout = 2) {
    RemoteConfigSettings settings;
    settings.address = path.empty() ? "" : (path.starts_with("http") ? path : server.Url(path));
    settings.timeout_seconds = timeout;
    // Small enough that the body of 5000 letters is over it, while the 200 brackets of the
    // too-deep case fit and so fail in the reading, not on size.
    settings.max_bytes = 1000;
    return std::make_unique<RemoteConfigService>(http, settings, dir / "remote_config.json",
                                                 DependencyStatus::Available, [this] { return now; });
  }

  // One frame's pumping, as the services hub does it.
  void Frame(RemoteConfigService& service) {
    http.Poll();
    service.Pump();
  }

  // Fetches and pumps frames until the fetch has ended.
  std::optional<FetchOutcome> FetchNow(RemoteConfigService& service) {
    std::optional<FetchOutcome> outcome;
    service.Fetch(0, [&](FetchOutcome o) { outcome = o; });
    EXPECT_FALSE(outcome.has_value()) << "a fetch never completes inside the call that started it";
    // This limit runs on real time, since now stands still while frames are pumped. A fetch that
    // never ends comes back as an empty optional after ten seconds and fails the caller's
    // comparison.
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (!outcome && Clock::now() < end) {
      Frame(service);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return outcome;
  }

  engine::Engine engine;  // the log the service writes to
  testutil::TempDir dir;
  testing_support::LocalHttpServer server;
  services::HttpClient http;
  std::atomic<int> hits{0};
  int status = 200;
  std::string body = "{\"ads_interval_android\": 12.9, \"show_mrec\": true}";
  std::string retry_after;
  // Seconds since the epoch, and exactly a midnight in UTC. The test of stored throttles expects
  // the midnight one day later in a log line, so a new value here needs a new text there.
  double now = 1767225600;
};

// Error covers the cases where no usable reply came: a bad status, a body over the limit, a
// timeout, a refused connection or no address. Invalid is for a reply that arrived with 200 but is
// not a JSON object the service can read. The 500 case carries good JSON to show that the status
// decides, not the body.
TEST_F(RemoteConfigServiceTest, EveryWayAFetchEnds) {
  struct Case {
    std::string name;
    std::string path;
    int status;
    std::string body;
    FetchOutcome outcome;
    FetchFailureReason reason;
  };
  const std::string refused = "http://127.0.0.1:" + std::to_string(testing_support::UnusedLocalPort()) + "/config";
  for (const Case& c : {
           Case{"object", "/config", 200, "{\"a\": 1}", FetchOutcome::Completed, FetchFailureReason::None},
           Case{"empty object", "/config", 200, "{}", FetchOutcome::Completed, FetchFailureReason::None},
           Case{"server error", "/config", 500, "{\"a\": 1}", FetchOutcome::Faulted, FetchFailureReason::Error},
           Case{"not found", "/config", 404, "", FetchOutcome::Faulted, FetchFailureReason::Error},
           Case{"malformed JSON", "/config", 200, "{\"a\": ", FetchOutcome::Faulted, FetchFailureReason::Invalid},
           Case{"an array", "/config", 200, "[1, 2]", FetchOutcome::Faulted, FetchFailureReason::Invalid},
           Case{"nested too deep", "/config", 200, std::string(100, '[') + std::string(100, ']'), FetchOutcome::Faulted,
                FetchFailureReason::Invalid},
           Case{"huge body", "/config", 200, "{\"a\": \"" + std::string(5000, 'x') + "\"}", FetchOutcome::Faulted,
                FetchFailureReason::Error},
           Case{"slow server", "/hang", 200, "", FetchOutcome::Faulted, FetchFailureReason::Error},
           Case{"refused", refused, 200, "", FetchOutcome::Faulted, FetchFailureReason::Error},
           Case{"no address", "", 200, "", FetchOutcome::Faulted, FetchFailureReason::Error},
       }) {
    SCOPED_TRACE(c.name);
    // Without this the stored time of an earlier success would carry over, and the failing cases
    // below would not find a fetch_time of 0.
    std::filesystem::remove(dir / "remote_config.json");
    status = c.status;
    body = c.body;
    auto service = Make(c.path, 0.5);
    EXPECT_EQ(FetchNow(*service), c.outcome);
    const services::LastFetchInfo info = service->last_fetch_info();
    EXPECT_EQ(info.status, c.reason == FetchFailureReason::None ? LastFetchStatus::Success : LastFetchStatus::Failure);
    EXPECT_EQ(info.reason, c.reason);
    EXPECT_EQ(info.fetch_time, c.reason == FetchFailureReason::None ? now : 0);
    // Nothing the server says reaches the values before activation, and a failure never does.
    EXPECT_EQ(service->GetValue("a").source(), services::ConfigSource::Static);
    EXPECT_EQ(service->Activate(), c.reason == FetchFailureReason::None);
  }
}

TEST_F(RemoteConfigServiceTest, ThrottledFetchesWaitWithoutAskingTheServer) {
  struct Case {
    std::string retry_after;
    double seconds;
  };
  // A number in the header is used as it is, a missing or unreadable one gives 60 seconds, and a
  // huge one is cut to 86400, a day.
  for (const Case& c : {Case{"120", 120}, Case{"", 60}, Case{"soon", 60}, Case{"99999999", 86400}}) {
    SCOPED_TRACE(c.retry_after);
    std::filesystem::remove(dir / "remote_config.json");
    status = 429;
    retry_after = c.retry_after;
    auto service = Make("/config");
    EXPECT_EQ(FetchNow(*service), FetchOutcome::Faulted);
    EXPECT_EQ(service->last_fetch_info().reason, FetchFailureReason::Throttled);
    EXPECT_EQ(service->last_fetch_info().throttled_until, now + c.seconds);

    // Within the throttle (even on a later start) the server is not asked; afterwards it is.
    status = 200;
    const int before = hits;
    // This service has seen no 429 itself; it can only know of the throttle from the store file.
    auto restarted = Make("/config");
    // With a wait of 120 the clock now stands 119 seconds after the refusal, one short of the end,
    // so the fetch fails without a request. The two seconds added below make it 121 and the next
    // fetch goes out.
    now += c.seconds - 1;
    EXPECT_EQ(FetchNow(*restarted), FetchOutcome::Faulted);
    EXPECT_EQ(restarted->last_fetch_info().reason, FetchFailureReason::Throttled);
    EXPECT_EQ(hits, before);
    now += 2;
    EXPECT_EQ(FetchNow(*restarted), FetchOutcome::Completed);
    EXPECT_EQ(hits, before + 1);
  }
}

TEST_F(RemoteConfigServiceTest, AFetchThatEndsWhileAnotherRunsReportsPending) {
  auto service = Make("/config");
  std::optional<FetchOutcome> slow, quick;
  // Five seconds keep the timeout out of play, so the cancel is what ends both fetches.
  auto hang = Make("/hang", 5);
  hang->Fetch(0, [&](FetchOutcome o) { slow = o; });
  EXPECT_EQ(hang->last_fetch_info().status, LastFetchStatus::Pending);
  hang->Fetch(0, [&](FetchOutcome o) { quick = o; });
  // Cancelled fetches report through their callbacks too, checked here after a frame has run. The
  // status goes back to NoFetchYet, not to a failure, as this service has never completed one.
  hang->CancelFetches();
  Frame(*hang);
  EXPECT_EQ(slow, FetchOutcome::Cancelled);
  EXPECT_EQ(quick, FetchOutcome::Cancelled);
  EXPECT_EQ(hang->last_fetch_info().status, LastFetchStatus::NoFetchYet);

  // Two fetches to the quick server: when the first ends the second is still on its way.
  std::vector<LastFetchStatus> seen;
  // The status is read inside the callback, since that is the moment in question: the first to end
  // finds the other still running and sees Pending, the second sees Success.
  service->Fetch(0, [&](FetchOutcome) { seen.push_back(service->last_fetch_info().status); });
  service->Fetch(0, [&](FetchOutcome) { seen.push_back(service->last_fetch_info().status); });
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (seen.size() < 2 && Clock::now() < end) Frame(*service);
  EXPECT_EQ(seen, (std::vector<LastFetchStatus>{LastFetchStatus::Pending, LastFetchStatus::Success}));
}

TEST_F(RemoteConfigServiceTest, ValuesComeFromActivatedFetchesThenDefaults) {
  auto service = Make("/config");
  service->SetDefaults({{"ads_interval_android", 25}, {"show_mrec", false}, {"only_default", "x"}});
  EXPECT_EQ(service->GetValue("ads_interval_android").AsNumber(), 25);
  EXPECT_EQ(service->GetValue("ads_interval_android").source(), services::ConfigSource::Default);
  EXPECT_EQ(service->GetValue("unknown").source(), services::ConfigSource::Static);
  ASSERT_EQ(FetchNow(*service), FetchOutcome::Completed);
  EXPECT_EQ(service->GetValue("show_mrec").AsBool(), false);  // fetched, not yet active
  EXPECT_TRUE(service->Activate());
  EXPECT_FALSE(service->Activate());  // nothing newer
  EXPECT_EQ(service->GetValue("ads_interval_android").AsNumber(), 12.9);
  EXPECT_EQ(service->GetValue("show_mrec").AsBool(), true);
  EXPECT_EQ(service->GetValue("show_mrec").source(), services::ConfigSource::Remote);
  // Activation does not push out defaults for keys the server left out.
  EXPECT_EQ(service->GetValue("only_default").AsString(), "x");
}

TEST_F(RemoteConfigServiceTest, ALaterStartThatCannotFetchKeepsTheActivatedValues) {
  {
    // The block ends the first service before the later one is made. It leaves two sets in the
    // store: 12.9 as the activated value and 40 as fetched but waiting.
    auto service = Make("/config");
    ASSERT_EQ(FetchNow(*service), FetchOutcome::Completed);
    service->Activate();
    body = "{\"ads_interval_android\": 40}";
    ASSERT_EQ(FetchNow(*service), FetchOutcome::Completed);  // fetched, never activated
  }
  server.Stop();
  auto later = Make("/config", 0.5);
  EXPECT_EQ(later->GetValue("ads_interval_android").AsNumber(), 12.9);
  EXPECT_EQ(FetchNow(*later), FetchOutcome::Faulted);
  EXPECT_EQ(later->last_fetch_info().reason, FetchFailureReason::Error);
  EXPECT_EQ(later->last_fetch_info().fetch_time, now);  // the stored fetch's time survives
  // The fetch that was never activated can still be.
  EXPECT_TRUE(later->Activate());
  EXPECT_EQ(later->GetValue("ads_interval_android").AsNumber(), 40);
}

TEST_F(RemoteConfigServiceTest, ADamagedStoreIsIgnoredWithAWarning) {
  for (const std::string& damaged :
       {std::string("{not json"), std::string("[]"), std::string("{\"active\": 3}"), std::string(200, '[')}) {
    SCOPED_TRACE(damaged);
    std::ofstream(dir / "remote_config.json") << damaged;
    // Capturing starts before Make because the store is read while the service is constructed.
    engine::LogCapture log;
    auto service = Make("");
    EXPECT_TRUE(log.HasContaining(engine::LogLevel::Warning, "is damaged and is ignored"));
    EXPECT_EQ(service->GetValue("ads_interval_android").source(), services::ConfigSource::Static);
  }
}

TEST_F(RemoteConfigServiceTest, AStoreThatIsNoPlainFileOfTheDataFolderIsIgnoredUnread) {
  testutil::TempDir elsewhere;
  // This is a well-formed store, so following the link would show as a remote value of 99, and the
  // check for Static would fail.
  const std::string outside_text = R"({"active": {"ads_interval_android": 99}, "fetched": {}})";
  std::ofstream(elsewhere / "remote_config.json") << outside_text;
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* reason;
  };
  // Each of these must be turned down before it is read: opening a FIFO for reading blocks while
  // it has no writer, a gigabyte would have to be taken in, and the link would bring in values
  // from elsewhere.
  const Case cases[] = {
      {"a FIFO", [](const std::filesystem::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }, "is a FIFO"},
      {"a sparse gigabyte",
       [](const std::filesystem::path& f) {
         std::ofstream(f) << "{}";
         std::filesystem::resize_file(f, size_t(1) << 30);
       },
       "is larger than"},
      {"a link out of the data folder",
       [&](const std::filesystem::path& f) { std::filesystem::create_symlink(elsewhere / "remote_config.json", f); },
       "leads outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / "remote_config.json");
    c.make(dir / "remote_config.json");
    engine::LogCapture log;
    auto service = Make("/config");
    EXPECT_TRUE(log.HasContaining(engine::LogLevel::Warning, c.reason));
    EXPECT_TRUE(log.HasContaining(engine::LogLevel::Warning, "; it is ignored"));
    EXPECT_EQ(service->GetValue("ads_interval_android").source(), services::ConfigSource::Static);
    // Nor is the store written through a link.
    EXPECT_EQ(FetchNow(*service), FetchOutcome::Completed);
    service->Activate();
  }
  // The link case has fetched and activated by now, so a store written through the link would show
  // here.
  std::ifstream in(elsewhere / "remote_config.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), outside_text);
}

// A full disk: the fetched values cannot be stored. The copy from before stays whole for the next
// start, and the failure is said once however often it repeats.
TEST_F(RemoteConfigServiceTest, AStoreThatCannotBeWrittenKeepsThePreviousCopyAndSaysSoOnce) {
  auto service = Make("/config");
  ASSERT_EQ(FetchNow(*service), FetchOutcome::Completed);
  ASSERT_TRUE(service->Activate());
  engine::LogCapture log;
  body = "{\"ads_interval_android\": 40}";
  {
    // The limit holds just to the end of this block. Fetches still complete under it, because the
    // new values live in memory whether or not they reach the disk.
    testing_support::FileSizeLimit full(40);
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(FetchNow(*service), FetchOutcome::Completed);
      service->Activate();
    }
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.HasContaining(engine::LogLevel::Warning, "remote_config.json: cannot be written"));
  EXPECT_TRUE(log.HasContaining(engine::LogLevel::Warning, "the stored copy stays as it was"));
  EXPECT_FALSE(std::filesystem::exists(dir / "remote_config.json.tmp"));
  EXPECT_EQ(Make("")->GetValue("ads_interval_android").AsNumber(), 12.9) << "the copy from before the disk filled";
  EXPECT_FALSE(log.HasContaining(engine::LogLevel::Warning, "is damaged"));
  // Space again: the next store says so and holds the new values.
  ASSERT_EQ(FetchNow(*service), FetchOutcome::Completed);
  EXPECT_TRUE(log.HasContaining(engine::LogLevel::Info, "remote_config.json is written again"));
  // No Activate is needed after the last fetch: the rounds under the limit had already made 40
  // active in memory, and this store is the first to get that to disk.
  EXPECT_EQ(Make("")->GetValue("ads_interval_android").AsNumber(), 40);
}

// Times in the store that this run's clock cannot have written (another clock, an edited file) are
// brought into range: a throttle no longer than a server may ask for, no fetch after now.
TEST_F(RemoteConfigServiceTest, AStoredThrottleFromAnotherClockLastsNoLongerThanADay) {
  struct Case {
    const char* name;
    double stored;
    double expected;
  };
  // A day is the longest wait the service grants a server, so ends beyond it are cut to now +
  // 86400: ten days ahead becomes one. An hour ahead is within range and stays. A time before the
  // epoch becomes 0.
  const Case cases[] = {
      {"far past the end of time", 1e308, now + 86400},
      {"ten days ahead", now + 10 * 86400, now + 86400},
      {"an hour ahead", now + 3600, now + 3600},
      {"before the epoch", -5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::json stored = {{"fetched", nlohmann::json::object()},
                             {"active", nlohmann::json::object()},
                             {"fetch_time", 1e308},
                             {"throttled_until", c.stored}};
    std::ofstream(dir / "remote_config.json", std::ios::trunc) << stored.dump();
    engine::LogCapture log;
    auto service = Make("/config");
    EXPECT_EQ(service->last_fetch_info().throttled_until, c.expected);
    EXPECT_EQ(service->last_fetch_info().fetch_time, now) << "no fetch after now";
    EXPECT_EQ(log.HasContaining(engine::LogLevel::Info, "it ends 2026-01-02 00:00:00 UTC instead"),
              c.expected == now + 86400);
  }
  // After the day the server is asked again.
  const int before = hits;
  now += 86400 + 1;
  auto restarted = Make("/config");
  EXPECT_EQ(FetchNow(*restarted), FetchOutcome::Completed);
  EXPECT_EQ(hits, before + 1);
}

TEST_F(RemoteConfigServiceTest, DependencyCheckAnswersInALaterFrame) {
  auto service = Make("");
  std::vector<DependencyStatus> answers;
  service->CheckDependencies([&](DependencyStatus s) { answers.push_back(s); });
  EXPECT_TRUE(answers.empty());
  Frame(*service);
  service->ForceDependencyStatus(DependencyStatus::UpdateRequired);
  service->CheckDependencies([&](DependencyStatus s) { answers.push_back(s); });
  Frame(*service);
  // Each check gets one answer, and the first keeps Available although the status was forced
  // afterwards.
  EXPECT_EQ(answers, (std::vector<DependencyStatus>{DependencyStatus::Available, DependencyStatus::UpdateRequired}));
  EXPECT_EQ(services::DependencyStatusFromName("UpdateRequired"), DependencyStatus::UpdateRequired);
  EXPECT_EQ(services::DependencyStatusFromName("updaterequired"), std::nullopt);
}

TEST(ConfigValueTest, ReadsEveryFormAsNumberBooleanAndText) {
  using services::ConfigSource;
  using services::ConfigValue;
  using J = nlohmann::json;
  struct Case {
    J value;
    double number;
    bool flag;
    std::string text;
  };
  // These reads fall back to 0, false or empty text. A number other than 0 is true, but text needs
  // a form such as TRUE, on or 1, so the text 12.9 reads as 12.9 and yet as false. Spaces around 7
  // are skipped for the number and kept in the text; 12abc is not read as 12. An array gives its
  // JSON as text.
  for (const Case& c : {Case{12.9, 12.9, true, "12.9"}, Case{-3.5, -3.5, true, "-3.5"}, Case{0, 0, false, "0"},
                        Case{true, 1, true, "true"}, Case{false, 0, false, "false"}, Case{"12.9", 12.9, false, "12.9"},
                        Case{" 7 ", 7, false, " 7 "}, Case{"TRUE", 0, true, "TRUE"}, Case{"on", 0, true, "on"},
                        Case{"1", 1, true, "1"}, Case{"12abc", 0, false, "12abc"}, Case{"", 0, false, ""},
                        Case{J::array({1}), 0, false, "[1]"}, Case{nullptr, 0, false, ""}}) {
    SCOPED_TRACE(c.value.dump());
    ConfigValue v(c.value, ConfigSource::Remote);
    EXPECT_EQ(v.AsNumber(), c.number);
    EXPECT_EQ(v.AsBool(), c.flag);
    EXPECT_EQ(v.AsString(), c.text);
  }
  // NaN equals nothing, itself included, so it needs isnan and cannot stand in the table.
  EXPECT_TRUE(std::isnan(ConfigValue("nan", ConfigSource::Remote).AsNumber()));
  EXPECT_EQ(ConfigValue("inf", ConfigSource::Remote).AsNumber(), INFINITY);
  EXPECT_EQ(ConfigValue("1e999", ConfigSource::Remote).AsNumber(), INFINITY);
}

}  // namespace
