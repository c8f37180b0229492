// Monthly reminders: the schedule of a first start hour by hour and day by day, the once-a-month rule
// across restarts, the opened-from-a-reminder clear, and a broken table or text list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/TempDir.h"
#include "game/notifications/NotificationManager.h"
#include "services/notifications/NotificationService.h"

using engine::LocalTime;
using engine::LogLevel;
using services::NotificationService;

namespace {

LocalTime At(const char* text) { return *engine::ParseLocalTime(text); }

// A table with one channel per kind, named after the kind, so a reminder's group tells its kind.
std::shared_ptr<NotificationConfig> TableOf(const std::vector<NotiType>& kinds) {
  auto table = std::make_shared<NotificationConfig>();
  for (NotiType kind : kinds) {
    NotiData d;
    d.ChannelID = std::string(NameOf(kind));
    d.ChannelName = "channel " + d.ChannelID;
    d.SmallIconName = "small";
    d.LargeIconName = "large";
    d.NotiType = kind;
    table->dataList.push_back(d);
  }
  return table;
}

const std::vector<NotiType> kAllKinds = {NotiType::DAILY_12_AM,  NotiType::DAILY_9_PM,   NotiType::WEEKEND_11AM,
                                         NotiType::WEEKEND_15PM, NotiType::WEEKEND_19PM, NotiType::WEEKEND_22PM};

struct RunOptions {
  const char* now = "2026-01-07 10:30";
  std::shared_ptr<NotificationConfig> table = TableOf(kAllKinds);
  std::vector<std::string> contents = {"Come and mix", "The stage is waiting"};
  int opened_from = 0;
  bool with_service = true;
};

// Each run is a fresh engine on the same data folder, started at a fixed local time.
class NotificationManagerTest : public ::testing::Test {
 protected:
  testutil::TempDir data;
  std::unique_ptr<engine::LogCapture> log;
  std::unique_ptr<engine::Engine> engine;
  NotificationService* service = nullptr;
  NotificationManager* manager = nullptr;
  std::vector<std::string> events;  // "kind id" for every event of the last run

  void SetUp() override { engine::Log::SetPrintToStderr(false); }
  void TearDown() override { Stop(); }

  void Start(const RunOptions& options) {
    Stop();
    events.clear();
    log = std::make_unique<engine::LogCapture>();
    engine = std::make_unique<engine::Engine>(engine::EngineConfig{data.path().string(), "device"});
    NotificationService::OnEvent.Of(*engine).Subscribe(this, [this](const services::NotificationEvent& e) {
      events.push_back(std::string(services::NotificationEventKindName(e.kind)) + " " + std::to_string(e.id));
    });
    engine->clock().Fix(At(options.now));
    engine::Node* node = engine->scenes().CreateScene("Home")->CreateRoot("NotificationManager");
    if (options.with_service) {
      auto made = std::make_unique<NotificationService>();
      made->useDesktop = false;
      made->openedFrom = options.opened_from;
      service = static_cast<NotificationService*>(node->AddComponent(std::move(made)));
    }
    auto made = std::make_unique<NotificationManager>();
    made->data = options.table;
    made->contents = options.contents;
    made->manager = service;
    manager = static_cast<NotificationManager*>(node->AddComponent(std::move(made)));
    engine->StepSimFrame();
  }
  void Stop() {
    service = nullptr;
    manager = nullptr;
    engine.reset();
    log.reset();
  }
  void Wait(double seconds) { engine->StepSimFrames(int(seconds * 60 + 0.5)); }

  // The pending reminders as "day hour:minute:second kind", in delivery order.
  std::vector<std::string> Pending() const {
    std::vector<std::string> out;
    for (const auto& s : service->pending()) {
      const engine::CivilTime c = engine::ToCivil(s.notification.delivery);
      char text[64];
      std::snprintf(text, sizeof text, "%d %02d:%02d:%02d %s", c.day, c.hour, c.minute, c.second,
                    s.notification.group.c_str());
      out.push_back(text);
    }
    return out;
  }
};

// The hours a first start gives each kind of day, from the start's day to the end of its month.
struct MonthCase {
  const char* start;
  std::vector<int> today, weekday, weekend;  // today: when the start is on a weekday
};

std::string KindAt(int hour, bool weekend) {
  if (!weekend) return hour == 12 ? "DAILY_12_AM" : "DAILY_9_PM";
  return hour == 11 ? "WEEKEND_11AM" : hour == 15 ? "WEEKEND_15PM" : hour == 19 ? "WEEKEND_19PM" : "WEEKEND_22PM";
}

TEST_F(NotificationManagerTest, AFirstStartSchedulesTheRestOfTheMonthDayByDay) {
  const std::vector<MonthCase> cases = {
      {"2026-01-07 10:30", {12, 21}, {12, 21}, {11, 15, 19, 22}},  // a Wednesday morning
      {"2026-01-07 11:59", {12, 21}, {12, 21}, {15, 19, 22}},
      {"2026-01-07 16:00", {21}, {12, 21}, {19, 22}},  // the weekend list follows the hour of the start
      {"2026-01-07 12:00", {21}, {12, 21}, {15, 19, 22}},
      {"2026-01-07 21:00", {}, {12, 21}, {22}},
      {"2026-01-07 22:15", {}, {12, 21}, {}},
      {"2026-01-10 10:59", {}, {12, 21}, {11, 15, 19, 22}},  // a Saturday: today is a weekend day
      {"2026-01-10 14:00", {}, {12, 21}, {15, 19, 22}},
      {"2026-02-28 18:00", {}, {}, {19, 22}},  // the last day of February, a Saturday
      {"2026-05-31 23:00", {}, {}, {}},        // a Sunday night, the last day of May
  };
  for (const MonthCase& c : cases) {
    SCOPED_TRACE(c.start);
    Start({.now = c.start});
    const engine::CivilTime start = engine::ToCivil(At(c.start));
    std::vector<std::string> expected;
    for (int day = start.day; day <= engine::DaysInMonth(start.year, start.month); ++day) {
      const int weekday = engine::ToCivil(*engine::FromCivil(start.year, start.month, day)).weekday;
      const bool weekend = weekday == 0 || weekday == 6;
      const std::vector<int>& hours = weekend ? c.weekend : day == start.day ? c.today : c.weekday;
      for (int hour : hours) {
        char text[64];
        std::snprintf(text, sizeof text, "%d %02d:00:00 %s", day, hour, KindAt(hour, weekend).c_str());
        expected.push_back(text);
      }
    }
    EXPECT_EQ(Pending(), expected);
    // The month counts as scheduled even when nothing was left of it.
    EXPECT_EQ(engine->prefs().GetInt("monthNoti"), start.month);
    EXPECT_EQ(engine->prefs().GetInt("YeahNoti"), start.year);
    EXPECT_EQ(events.front(), "cancelled_all 0");
    engine->prefs().DeleteAll();
  }
}

TEST_F(NotificationManagerTest, EveryReminderIsTitledAfterTheProductWithATextFromTheList) {
  Start({.now = "2026-01-01 08:00", .contents = {"one", "two", "three"}});
  std::set<std::string> bodies;
  for (const auto& s : service->pending()) {
    EXPECT_EQ(s.notification.title, "MixStage");
    EXPECT_EQ(s.notification.small_icon, "small");
    EXPECT_EQ(s.notification.large_icon, "large");
    EXPECT_FALSE(s.notification.badge.has_value());
    EXPECT_FALSE(s.reschedule);
    bodies.insert(s.notification.body);
  }
  EXPECT_EQ(bodies, (std::set<std::string>{"one", "two", "three"}));
  ASSERT_EQ(service->channels().size(), kAllKinds.size());
  EXPECT_EQ(service->channels()[0].name, "channel DAILY_12_AM");
}

// One start after another on the same data folder: the once-a-month rule and what stays pending.
TEST_F(NotificationManagerTest, OnlyTheFirstStartOfAMonthSchedulesAndANewMonthReplacesTheOld) {
  Start({.now = "2026-01-29 10:30"});  // Thursday 29, Friday 30, Saturday 31
  const std::vector<std::string> january = Pending();
  ASSERT_EQ(january.size(), 8u);

  // A second start in January schedules nothing; what was due while the program was closed is dropped.
  Start({.now = "2026-01-30 09:00"});
  EXPECT_EQ(events, (std::vector<std::string>{"expired 1", "expired 2"}));
  EXPECT_EQ(Pending(), std::vector<std::string>(january.begin() + 2, january.end()));
  EXPECT_EQ(service->pending().front().id, 3);

  // February cancels January's rest and schedules itself.
  Start({.now = "2026-02-02 08:00"});
  EXPECT_EQ(events.front(), "cancelled_all 0");
  EXPECT_EQ(std::count(events.begin(), events.end(), "expired 3"), 0);
  ASSERT_FALSE(service->pending().empty());
  EXPECT_EQ(Pending().front(), "2 12:00:00 DAILY_12_AM");
  for (const auto& s : service->pending()) EXPECT_EQ(engine::ToCivil(s.notification.delivery).month, 2);
  EXPECT_EQ(engine->prefs().GetInt("monthNoti"), 2);

  // A clock set back to an earlier month schedules nothing; a later year schedules even in an earlier month.
  const std::vector<std::pair<const char*, bool>> later = {{"2026-01-15 09:00", false}, {"2027-01-05 09:00", true}};
  for (const auto& [now, schedules] : later) {
    Start({.now = now});
    EXPECT_EQ(!events.empty() && events.front() == "cancelled_all 0", schedules) << now;
  }
  EXPECT_EQ(engine->prefs().GetInt("YeahNoti"), 2027);
}

// The month is marked as scheduled, but the stored schedule cannot be used: it is set aside and the
// rest of the month is scheduled again, or no reminder would come until the next month.
TEST_F(NotificationManagerTest, AnUnusableStoredScheduleIsRebuiltForTheRestOfTheMonth) {
  Start({.now = "2026-01-29 10:30"});
  ASSERT_EQ(Pending().size(), 8u);
  Stop();
  const std::filesystem::path file = services::NotificationStorePath(data.path());
  std::ofstream(file, std::ios::trunc) << "{\"pending\": [tru";
  Start({.now = "2026-01-30 09:00"});
  EXPECT_TRUE(log->HasContaining(LogLevel::Warning, "the rest of the month is scheduled again"));
  EXPECT_EQ(Pending(), (std::vector<std::string>{"30 12:00:00 DAILY_12_AM", "30 21:00:00 DAILY_9_PM",
                                                 "31 11:00:00 WEEKEND_11AM", "31 15:00:00 WEEKEND_15PM",
                                                 "31 19:00:00 WEEKEND_19PM", "31 22:00:00 WEEKEND_22PM"}));
  EXPECT_TRUE(std::filesystem::exists(file.string() + ".damaged"));
  // The rebuilt schedule is stored: the next start leaves it alone.
  Start({.now = "2026-01-30 09:30"});
  EXPECT_EQ(events, std::vector<std::string>{});
  EXPECT_EQ(Pending().size(), 6u);
}

TEST_F(NotificationManagerTest, ADueReminderIsDeliveredAndOpeningFromOneClearsTheDisplayed) {
  Start({.now = "2026-01-07 11:59:30"});
  const services::ScheduledNotification first = service->pending().front();
  Wait(29);
  EXPECT_EQ(std::count(events.begin(), events.end(), "delivered 1"), 0);
  Wait(1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "delivered 1"), 1);
  EXPECT_TRUE(log->Has(LogLevel::Info, "Notification: MixStage: " + first.notification.body));
  EXPECT_NE(service->pending().front().id, first.id);
  ASSERT_EQ(service->displayed().size(), 1u);
  EXPECT_EQ(service->displayed()[0].id, first.id);

  // Opened normally: the delivered reminder stays on display.
  Start({.now = "2026-01-07 12:05"});
  EXPECT_EQ(service->displayed().size(), 1u);
  // Opened by tapping it: every displayed reminder is cleared, the schedule stays.
  const std::vector<std::string> pending = Pending();
  Start({.now = "2026-01-07 12:06", .opened_from = first.id});
  EXPECT_TRUE(service->displayed().empty());
  EXPECT_EQ(events, (std::vector<std::string>{"dismissed 0"}));
  EXPECT_EQ(Pending(), pending);
}

// A broken table or text list: what gets scheduled and what the log says.
struct BrokenCase {
  const char* what;
  RunOptions options;
  size_t scheduled;  // from Wednesday 2026-01-07 10:30
  int error_lines;
  const char* first_error;
};

TEST_F(NotificationManagerTest, MissingKindsAreSkippedSilentlyAndMissingTextsLoudly) {
  const std::vector<BrokenCase> cases = {
      {"no texts",
       {.contents = {}},
       0,
       64,
       "NotificationManager: the reminder DAILY_12_AM of 2026-01-07 12:00:00 is skipped: there are no reminder texts "
       "to choose from"},
      {"no weekend kinds", {.table = TableOf({NotiType::DAILY_12_AM, NotiType::DAILY_9_PM})}, 36, 0, ""},
      {"only the evening kind", {.table = TableOf({NotiType::DAILY_9_PM})}, 18, 0, ""},
      {"an empty table", {.table = TableOf({})}, 0, 0, ""},
      {"no notification service",
       {.with_service = false},
       0,
       1,
       "NotificationManager: there is no notification service; no reminder is scheduled"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.options);
    EXPECT_EQ(service ? service->pending().size() : 0u, c.scheduled);
    EXPECT_EQ(log->Count(LogLevel::Error), c.error_lines);
    for (const engine::LogLine& line : log->lines())
      if (line.level == LogLevel::Error) {
        EXPECT_EQ(line.text, c.first_error);
        break;
      }
    EXPECT_EQ(engine->prefs().GetInt("monthNoti"), c.options.with_service ? 1 : 0);
    engine->prefs().DeleteAll();
  }
}

TEST_F(NotificationManagerTest, ASecondManagerRemovesItselfAndTheFirstOutlivesSceneLoads) {
  Start({});
  ASSERT_EQ(NotificationManager::instance.get(), manager);
  engine::Node* second = engine->scenes().active_scene()->CreateRoot("Another");
  second->AddComponent<NotificationManager>();
  engine->StepSimFrame();
  EXPECT_FALSE(engine->scenes().active_scene()->Find("Another"));
  EXPECT_EQ(std::count(events.begin(), events.end(), "cancelled_all 0"), 1);
  // The manager's node now lives in the scene kept across loads.
  EXPECT_EQ(manager->node()->scene(), engine->scenes().keep_scene());
}

TEST_F(NotificationManagerTest, FireTimeLandsOnTheHourOfTheDayBeingScheduled) {
  Start({.now = "2026-01-31 10:30:45"});
  manager->dateValue = At("2026-01-31 00:00");
  EXPECT_EQ(engine::FormatLocalTime(manager->FireTime(22, false)), "2026-01-31 22:00:00");
  // A month later from the 31st is the last day of February.
  EXPECT_EQ(engine::FormatLocalTime(manager->FireTime(12, true)), "2026-02-28 12:00:00");
  manager->dateValue = At("2026-01-20 00:00");
  EXPECT_EQ(engine::FormatLocalTime(manager->FireTime(9, false)), "2026-01-20 09:00:00");
}

}  // namespace
